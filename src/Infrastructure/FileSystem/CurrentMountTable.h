#pragma once

#include "Infrastructure/FileSystem/MountEntry.h"

#include <QList>

#include <memory>

// The kernel's mount table as it is now, for questions asked once per listed item: it is read
// again only after a mount or an unmount (the kernel marks /proc/self/mountinfo then), so an
// unchanged table costs one poll, not a read and a parse. Any thread.
class CurrentMountTable {
public:
    CurrentMountTable() = delete;

    // The entries in the kernel's order; null when the table cannot be read.
    static std::shared_ptr<const QList<MountEntry>> entries();
};
