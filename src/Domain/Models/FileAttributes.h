#pragma once

#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/POSIXPermissions.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// Snapshot of one item for the properties window and the sidebar's information tab. Equality
// compares every field. Plain value, any thread.
struct FileAttributes {
    QUrl url;
    // Packages count as folders.
    bool isDirectory = false;
    // The item is a symbolic link (read as a link, never followed); its own permissions, lock,
    // tags and comment cannot be edited.
    bool isSymbolicLink = false;
    // Absent for folders and when it cannot be read.
    std::optional<qint64> size;
    std::optional<QDateTime> modificationDate;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> addedDate;
    std::optional<QDateTime> contentCreationDate;
    bool hasHiddenExtension = false;
    bool isHidden = false;
    POSIXPermissions posix;
    QString ownerName;
    QString groupName;
    // The user-immutable flag.
    bool isLocked = false;
    QStringList tagNames;
    // One per entry of `tagNames`; 1 to 7 are the standard colours.
    QList<int> tagColorIndices;
    // Absent when there is none or it is empty.
    std::optional<QString> finderComment;

    // This snapshot with one edit applied; the fixed fields are untouched. For a permission the
    // new mode is derived from `posix.mode`, keeping the special bits.
    FileAttributes applying(const FileAttributeToggle& toggle) const;

    friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

size_t qHash(const FileAttributes& attributes, size_t seed = 0) noexcept;
