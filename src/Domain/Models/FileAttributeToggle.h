#pragma once

#include "Domain/Models/POSIXPermissions.h"

#include <QString>
#include <QStringList>

// One edit of an item's attributes, as the properties window offers them; `value`, `text` and
// `names` are always the new state. Plain value, any thread.
struct FileAttributeToggle {
    enum class Kind { hidden, hiddenExtension, locked, permission, comment, tags };

    Kind kind = Kind::hidden;
    bool value = false;
    // Meaningful for `permission` only.
    PermissionWho who = PermissionWho::owner;
    PermissionBit bit = PermissionBit::read;
    // Meaningful for `comment` only; the empty text removes the comment.
    QString text;
    // Meaningful for `tags` only, in the order to store.
    QStringList names;

    static FileAttributeToggle hidden(bool value) { return make(Kind::hidden, value); }
    static FileAttributeToggle hiddenExtension(bool value)
    {
        return make(Kind::hiddenExtension, value);
    }
    static FileAttributeToggle locked(bool value) { return make(Kind::locked, value); }
    static FileAttributeToggle permission(PermissionWho who, PermissionBit bit, bool value)
    {
        FileAttributeToggle toggle = make(Kind::permission, value);
        toggle.who = who;
        toggle.bit = bit;
        return toggle;
    }
    static FileAttributeToggle comment(const QString& text)
    {
        FileAttributeToggle toggle = make(Kind::comment, false);
        toggle.text = text;
        return toggle;
    }
    static FileAttributeToggle tags(const QStringList& names)
    {
        FileAttributeToggle toggle = make(Kind::tags, false);
        toggle.names = names;
        return toggle;
    }

    friend bool operator==(const FileAttributeToggle& a, const FileAttributeToggle& b)
    {
        if (a.kind != b.kind || a.value != b.value)
            return false;
        switch (a.kind) {
        case Kind::permission:
            return a.who == b.who && a.bit == b.bit;
        case Kind::comment:
            return a.text == b.text;
        case Kind::tags:
            return a.names == b.names;
        default:
            return true;
        }
    }

private:
    static FileAttributeToggle make(Kind kind, bool value)
    {
        FileAttributeToggle toggle;
        toggle.kind = kind;
        toggle.value = value;
        return toggle;
    }
};
