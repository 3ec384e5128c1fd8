#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The volumes a user browses (disks, partitions, network shares; the root file system first), as
// the kernel's mount table lists them, and their names. Blocking (one table read, one statfs per
// name); any thread.
namespace MountedVolumes {

// The mount points of the volumes in table order, system and pseudo mounts left out, and any
// whose mount point has a hidden component ("/media/.x"); empty when the table cannot be read.
QList<QUrl> urls(const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"));

// The volume's label (from the device manager's label links, else the disk service, else the
// file system itself); else the mount point's last path component; "/" for the root.
QString name(const QUrl& volume);

} // namespace MountedVolumes
