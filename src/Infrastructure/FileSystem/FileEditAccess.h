#pragma once

#include "Domain/Models/FileAttributeAccess.h"
#include "Infrastructure/Platform/UserIdentity.h"

#include <QString>

#include <optional>

#include <sys/types.h>

// Decides before any click which edits of the properties the kernel would refuse this user, by
// the same rules it applies: modes and flags only for the owner (or CAP_FOWNER), the locked flag
// only with CAP_LINUX_IMMUTABLE and only on files and folders, the list of hidden names only in a
// folder the user may write, tags and comments only on an item the user may write and a volume
// that keeps extended attributes; nothing on a read-only volume. Access lists are not consulted:
// the permission bits decide. Any thread; `read` is blocking.
namespace FileEditAccess {

// What is known of an item and its folder for the decision.
struct Facts {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool nameStartsWithDot = false;
    // The folder holding the item; absent when it cannot be read.
    std::optional<mode_t> folderMode;
    uid_t folderOwner = 0;
    gid_t folderGroup = 0;
    bool readOnlyVolume = false;
    bool keepsExtendedAttributes = true;
};

FileAttributeAccess decide(const Facts& facts, const UserIdentity& who);

// The facts of the item itself (a final link is not followed) and the decision for the current
// identity; none when the item cannot be read.
std::optional<FileAttributeAccess> read(const QString& path);

} // namespace FileEditAccess
