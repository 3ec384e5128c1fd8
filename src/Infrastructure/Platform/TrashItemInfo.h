#pragma once

#include <QString>

#include <optional>

// What the freedesktop Trash records about the items in it: which folders are a Trash's item
// folder ("files"), and where a trashed item came from (its "info/<name>.trashinfo"). Only this
// user's real Trash folders count: the home Trash and, at the top of a volume, ".Trash-$uid" or
// ".Trash/$uid". Blocking reads; any thread.
namespace TrashItemInfo {

// Whether `folder` is the item folder of one of this user's Trashes. `homeTrash` is the home
// Trash ("$XDG_DATA_HOME/Trash").
bool isTrashItemsFolder(const QString& folder, const QString& homeTrash);

// The absolute path the trashed item at `trashedPath` had before it was trashed: the "Path" of
// its info file, percent-decoded, relative paths taken from the volume's top folder. None when
// the item is not directly in a Trash's item folder or its info file gives no usable path.
std::optional<QString> originalPath(const QString& trashedPath, const QString& homeTrash);

} // namespace TrashItemInfo
