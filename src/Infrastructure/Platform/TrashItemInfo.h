#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// What the freedesktop Trash records about the items in it: which folders are a Trash's item
// folder ("files"), and where a trashed item came from (its "info/<name>.trashinfo"). Only this
// user's real Trash folders count, by the test trashing uses (FreedesktopTrash::isTrashFolder):
// the home Trash and, at the top folder of a mount, ".Trash-$uid" or ".Trash/$uid". Blocking
// reads; any thread.
namespace TrashItemInfo {

// Whether `folder` is the item folder of one of this user's Trashes. `homeTrash` is the home
// Trash ("$XDG_DATA_HOME/Trash").
bool isTrashItemsFolder(const QString& folder, const QString& homeTrash);

// Whether `folder` is the item folder of one of this user's Trashes or lies inside one: what
// enters such a folder must go through the Trash, which records where it came from.
bool isInsideTrashItems(const QString& folder, const QString& homeTrash);

// Whether `folder` is one of this user's Trash folders or lies inside one outside its item
// folder: where the Trash keeps its records, which is no place of the user's.
bool isTrashStorage(const QString& folder, const QString& homeTrash);

// What a trashed item's info file records: the absolute path the item had, resolved by
// `resolvedPath`, and when it was trashed (local time, as the file stores it). Each is none when
// the item is not directly in a Trash's item folder or its info file does not give it usably.
struct Record {
    std::optional<QString> originalPath;
    std::optional<QDateTime> deletionDate;
};
Record record(const QString& trashedPath, const QString& homeTrash);

// The original path of `record`.
std::optional<QString> originalPath(const QString& trashedPath, const QString& homeTrash);

// The path an info file's percent-encoded "Path" value names, for a Trash whose relative paths
// start at `top` (the data folder holding the home Trash, a volume's top folder). A relative
// path must stay below `top` and hold no ".."; an absolute one must lie below `top` too unless
// `absoluteAnywhere` (the home Trash, whose items come from anywhere). None for an empty path or
// one that leaves its top, so a hostile record cannot send an item elsewhere.
std::optional<QString> resolvedPath(const QByteArray& stored, const QString& top,
                                    bool absoluteAnywhere);

} // namespace TrashItemInfo
