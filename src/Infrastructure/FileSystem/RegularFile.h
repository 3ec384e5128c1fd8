#pragma once

#include <QFile>
#include <QString>

#include <memory>

// Opens an item for reading only when it is a regular file. The descriptor is opened without
// waiting (a FIFO would wait for a writer, a device for its driver), its type checked with fstat,
// and that same descriptor is what the caller reads: a path swapped for a FIFO between a listing
// and the read is refused, not waited on. Previews and thumbnails read files only through here.
// Any thread; never blocks on anything but the disk.
namespace RegularFile {

// The open file, or null for a missing or unreadable item, a folder, a FIFO, a socket or a device.
// A symbolic link is followed to what it names, which must be a regular file too.
std::unique_ptr<QFile> open(const QString& path);

// A name of the very object `file` holds open ("/proc/self/fd/N"), for libraries that take only
// a path; valid while `file` stays open.
QString descriptorPath(const QFile& file);

} // namespace RegularFile
