#pragma once

#include "Domain/Models/FileItem.h"

#include <QUrl>

#include <optional>

// The folder that files dropped on a listed item go into. Pure; any thread.
namespace FolderDropTarget {

// For a folder, its own URL; for an alias of a folder, the resolved target folder when its path
// is known, else the alias itself; none for any other item (a drop there goes to the shown
// folder instead).
std::optional<QUrl> dropFolder(const FileItem& item);

} // namespace FolderDropTarget
