#pragma once

#include "Domain/Models/FileItem.h"

#include <QIcon>
#include <QString>

#include <optional>

// The icon of a listed item: a launcher shows its own Icon (a link to one with an arrow badge)
// when the theme has it or its picture file reads; an alias shows its target kind's icon with an
// arrow badge; a folder carrying a coloured tag (and no custom icon) is tinted in the last such
// tag's colour; anything else gets the icon theme's icon for its content type. Badged alias icons
// are drawn once per key and shared, so aliases to files of one extension share the first one
// drawn. Main thread; a launcher's picture file is read when its icon is first asked for.
namespace FileIcon {

QIcon icon(const FileItem& item);

// The cache key of a badged alias icon: "alias|folder", "alias|file|" + the target's extension
// in lower case (empty when it has none), or "alias|file" when the target's path is unknown.
QString aliasCacheKey(bool targetIsDirectory, const std::optional<QString>& targetPath);

} // namespace FileIcon
