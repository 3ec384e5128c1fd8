#pragma once

#include <QColor>
#include <QImage>
#include <QUrl>

#include <optional>

// Folder icons painted in a tag's colour, as coloured folders are shown, and the colour of
// each colour index. Any thread.
namespace FolderTagTint {

// The colour of index 1 (gray) to 7 (orange) in the current light or dark appearance; nothing
// for any other index.
std::optional<QColor> color(int colorIndex);

// The generic folder icon tinted with the index's colour, 512 x 512: the icon's luminance with the
// colour's hue and saturation, where the icon is opaque. Rendered once per index and shared;
// a null image for an index without colour.
QImage tintedFolderIcon(int colorIndex);

// The tinted icon for a folder (packages included, aliases not) whose last coloured tag gives an
// index, unless it has a custom icon; otherwise a null image.
QImage eligibleTintedIcon(const QUrl& url);

// The tint applied to any image: exposed for the icon providers that tint other folder images.
QImage tinted(const QImage& base, const QColor& tint);

} // namespace FolderTagTint
