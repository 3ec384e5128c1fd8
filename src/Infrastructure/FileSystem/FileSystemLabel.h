#pragma once

#include <QByteArray>
#include <QString>

// The label a file system carries in its own superblock ("PLUMESTICK"), read from the device
// (or a disk image) with libblkid: what names a disk where neither the kernel's label links nor
// the desktop's disk service do (a container, a disk mounted by hand). Needs read access to the
// device, which a user has to a disk image or a device of theirs, root to any. Blocking (reads the
// device's first blocks); any thread.
namespace FileSystemLabel {

// Empty when the device cannot be read, holds no known file system, or its file system has no
// label.
QString read(const QByteArray& device);

} // namespace FileSystemLabel
