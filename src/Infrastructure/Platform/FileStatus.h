#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The file system's view of one path, without Qt's caches. Any thread.
namespace FileStatus {

// The path in the file system's encoding (FileNameBytes).
QByteArray encoded(const QString& path);

// The absolute path without links, "." or ".." (realpath), as QFileInfo::canonicalFilePath gives
// it but for every name; empty when the path leads nowhere.
QString canonical(const QString& path);

// The item itself; a symbolic link is described, not followed.
std::optional<struct stat> of(const QString& path);
// What the path leads to, through symbolic links.
std::optional<struct stat> followed(const QString& path);

// Something stands at the path, a dangling symbolic link included.
bool exists(const QString& path);
// The path leads to a folder, through symbolic links.
bool isFolder(const QString& path);
// The calling process may write into what the path leads to (access(2), W_OK).
bool isWritable(const QString& path);

// Makes the folder and every missing folder above it (mode 0777 less the umask), as
// QDir::mkpath does but for every name. True when the folder exists at the end.
bool makeFolders(const QString& path);

// The same file-system object (device and inode).
bool sameObject(const struct stat& a, const struct stat& b);

} // namespace FileStatus
