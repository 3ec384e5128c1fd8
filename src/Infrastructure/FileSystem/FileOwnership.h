#pragma once

#include <QString>

#include <sys/types.h>

// Names of owners and groups, and the locked (immutable) flag, as the properties window shows
// them. Blocking; any thread (the re-entrant database calls are used).
class FileOwnership {
public:
    FileOwnership() = delete;

    // The user name of `uid` from the password database, else "uid=" and the number.
    static QString userName(uid_t uid);
    // The group name of `gid` from the group database, else "gid=" and the number.
    static QString groupName(gid_t gid);

    // Whether the item itself (a final symbolic link is not followed) carries the immutable flag,
    // this system's form of the locked state. Only regular files and folders are opened to ask;
    // links, devices and unreadable items count as unlocked.
    static bool isImmutable(const QString& path);
};
