#pragma once

#include "Domain/Models/POSIXPermissions.h"

// One edit of an item's attributes, as the properties window offers them; `value` is always the
// new state. Plain value, any thread.
struct FileAttributeToggle {
    enum class Kind { hidden, hiddenExtension, locked, permission };

    Kind kind = Kind::hidden;
    bool value = false;
    // Meaningful for `permission` only.
    PermissionWho who = PermissionWho::owner;
    PermissionBit bit = PermissionBit::read;

    static FileAttributeToggle hidden(bool value) { return {Kind::hidden, value}; }
    static FileAttributeToggle hiddenExtension(bool value)
    {
        return {Kind::hiddenExtension, value};
    }
    static FileAttributeToggle locked(bool value) { return {Kind::locked, value}; }
    static FileAttributeToggle permission(PermissionWho who, PermissionBit bit, bool value)
    {
        return {Kind::permission, value, who, bit};
    }

    friend bool operator==(const FileAttributeToggle& a, const FileAttributeToggle& b)
    {
        if (a.kind != b.kind || a.value != b.value)
            return false;
        return a.kind != Kind::permission || (a.who == b.who && a.bit == b.bit);
    }
};
