#pragma once

#include <QFile>
#include <QString>

#include <memory>

// The local file an upload reads, reached by its name's bytes (FileNameBytes) whatever they are.
// The SFTP, FTP and S3 clients read every upload through here. Any thread; blocks on the disk.
namespace LocalUploadSource {

// The regular file at the local path `path` (links followed), open for reading; its size() is that
// of the very file opened. Throws RemoteFileSystemError::other with the system's reason ("No such
// file or directory") when it cannot be opened, and for a folder, a pipe, a socket or a device,
// whose reads would fail or wait for a writer.
std::unique_ptr<QFile> open(const QString& path);

} // namespace LocalUploadSource
