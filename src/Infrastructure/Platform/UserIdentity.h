#pragma once

#include <QList>

#include <optional>

#include <sys/types.h>

// Who this process acts as when it changes a file: its effective user and groups and the three
// capabilities that lift the owner and permission checks the kernel makes for the properties'
// edits. Plain value, any thread.
struct UserIdentity {
    uid_t user = 0;
    gid_t group = 0;
    QList<gid_t> supplementaryGroups;
    // CAP_FOWNER: changes modes and flags of items of other users.
    bool actsAsOwner = false;
    // CAP_DAC_OVERRIDE: writes whatever the permission bits say.
    bool overridesPermissions = false;
    // CAP_LINUX_IMMUTABLE: sets and clears the immutable (locked) flag.
    bool setsImmutable = false;

    bool isInGroup(gid_t gid) const { return gid == group || supplementaryGroups.contains(gid); }

    // This process's identity as the kernel sees it now, or the test override. Cheap.
    static UserIdentity current();
    // Tests act as another user with this; none goes back to the real one. Main thread, before
    // any read that depends on it is started.
    static void setOverride(const std::optional<UserIdentity>& identity);

    friend bool operator==(const UserIdentity&, const UserIdentity&) = default;
};
