#pragma once

#include <QString>

// One line of the kernel's mount table (/proc/self/mountinfo), with the escapes of its paths
// decoded. Plain value, any thread.
struct MountEntry {
    int mountID = 0;
    int parentID = 0;
    // "major:minor" of the mounted device.
    QString device;
    // The folder of the device's file system that is mounted ("/" for all of it).
    QString root;
    QString mountPoint;
    QString fileSystemType;
    // "/dev/sdb1", "server:/export", ...
    QString source;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};
