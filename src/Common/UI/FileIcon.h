#pragma once

#include "Domain/Models/FileItem.h"

#include <QIcon>

// The icon of a listed item: a folder carrying a coloured tag (and no custom icon) in that tag's
// colour; an alias shows its target's icon with an arrow badge; anything else the icon theme's
// icon for its content type. Cached per content type, colour and alias target. Main thread.
namespace FileIcon {

QIcon icon(const FileItem& item);

} // namespace FileIcon
