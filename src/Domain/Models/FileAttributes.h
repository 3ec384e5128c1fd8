#pragma once

#include "Domain/Models/AudioTags.h"
#include "Domain/Models/FileAttributeAccess.h"
#include "Domain/Models/FileAttributeToggle.h"
#include "Domain/Models/POSIXPermissions.h"

#include <QDateTime>
#include <QList>
#include <QSize>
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
    // Absent when it cannot be read; for a folder, the total of its tree once measured.
    std::optional<qint64> size;
    std::optional<QDateTime> modificationDate;
    // The birth time, where the file system keeps one.
    std::optional<QDateTime> creationDate;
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
    // Where a symbolic link points, as the link stores it; absent for anything else.
    std::optional<QString> symbolicLinkTarget;
    // An image's width and height in pixels, upright; absent for anything else.
    std::optional<QSize> pixelSize;
    // An audio file's tags and length; absent for anything else.
    std::optional<AudioTags> audioTags;
    // The entries directly in a folder; absent for files and unreadable folders.
    std::optional<qint64> itemCount;
    // What the user may change here, and why not.
    FileAttributeAccess access;

    // This snapshot with one edit applied; the fixed fields are untouched. For a permission the
    // new mode is derived from `posix.mode`, keeping the special bits.
    FileAttributes applying(const FileAttributeToggle& toggle) const;

    friend bool operator==(const FileAttributes&, const FileAttributes&) = default;
};

size_t qHash(const FileAttributes& attributes, size_t seed = 0) noexcept;
