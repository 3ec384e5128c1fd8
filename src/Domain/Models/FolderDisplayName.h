#pragma once

#include <QString>
#include <QUrl>

// The name a folder goes by in the window title, its tab and the recent folders: its last path
// component, or its volume's name for a volume's root, and "Trash" for the folder that holds the
// home Trash's items, which is named "files" on disk. Any thread; the volume's name is read from
// the mount table, so call it for a root only where that is cheap enough (a title, not a listing).
namespace FolderDisplayName {

QString of(const QUrl& folder);

// The folder that holds the home Trash's items ("Trash/files" in the user's data folder).
QString homeTrashItemsPath();

} // namespace FolderDisplayName
