#pragma once

#include "Infrastructure/FileSystem/MountEntry.h"

#include <QList>

#include <utility>

// What happened to the volumes between two readings of the mount table. Plain value.
struct MountTableChange {
    QList<MountEntry> mounted;
    QList<MountEntry> unmounted;
    // (before, after): the same file system now mounted elsewhere, as when a volume is renamed
    // and remounted under its new name.
    QList<std::pair<MountEntry, MountEntry>> renamed;

    bool isEmpty() const { return mounted.isEmpty() && unmounted.isEmpty() && renamed.isEmpty(); }

    friend bool operator==(const MountTableChange&, const MountTableChange&) = default;
};
