#pragma once

#include <QString>

// Why the user cannot make one kind of edit of an item here; `none` when the edit can be made.
enum class FileEditBlock {
    none,
    // The item lies on a volume mounted read-only.
    readOnlyVolume,
    // Only the item's owner (or an administrator) may change this.
    notOwner,
    // The locked flag needs a privilege (CAP_LINUX_IMMUTABLE) this user lacks.
    noLockPrivilege,
    // The item kind carries no such flag (FIFOs, sockets, devices cannot be locked).
    unsupportedItem,
    // A name starting with a dot is hidden by its name; only a rename shows it.
    hiddenByName,
    // The folder holding the item is not writable, so its list of hidden names cannot change.
    folderNotWritable,
    // The item itself is not writable, so no tag or comment can be stored on it.
    itemNotWritable,
    // The volume keeps no extended attributes, so no tag or comment can be stored on it.
    noExtendedAttributes,
};

// The localisation key of the reason ("file_properties.blocked.not_owner"); empty for `none`.
QString localizationKey(FileEditBlock block);

// What the properties may change of one item for the user the app runs as, decided before the
// user clicks: each field is the reason its controls are disabled. Plain value, any thread.
struct FileAttributeAccess {
    // The nine permission boxes.
    FileEditBlock permissions = FileEditBlock::none;
    // The locked checkbox.
    FileEditBlock lock = FileEditBlock::none;
    // The hidden checkbox.
    FileEditBlock hidden = FileEditBlock::none;
    // Tags and comment.
    FileEditBlock notes = FileEditBlock::none;

    friend bool operator==(const FileAttributeAccess&, const FileAttributeAccess&) = default;
};
