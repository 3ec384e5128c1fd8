#pragma once

#include "Infrastructure/FileSystem/MountEntry.h"
#include "Infrastructure/FileSystem/MountTableChange.h"

#include <QByteArray>
#include <QList>

#include <optional>

// Reading the kernel's mount table and telling volumes (what a user would eject or browse: disks,
// partitions, network shares) from the system's own pseudo mounts. Pure functions; any thread.
class MountTable {
public:
    MountTable() = delete;

    // The entries of mountinfo text, in order; malformed lines are skipped.
    static QList<MountEntry> parse(const QByteArray& mountInfo);

    // Not a pseudo file system (proc, tmpfs, cgroup, ...) and not mounted below the system's own
    // folders (/proc, /sys, /dev, /run except /run/media, /snap).
    static bool isVolume(const MountEntry& entry);

    // How the volumes of `after` differ from those of `before`. An entry that left and one that
    // came with the same mount ID, or with the same device, root and type, count as one rename.
    static MountTableChange diff(const QList<MountEntry>& before, const QList<MountEntry>& after);

    // The mount that holds the absolute, clean `path`: the deepest mount point at or above it,
    // the later of two on one point (it hides the earlier). Nothing for an empty table.
    // O(entries), no file-system access.
    static std::optional<MountEntry> mountOf(const QList<MountEntry>& entries,
                                             const QString& path);
};
