#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Decodes a small picture of an image file. Any thread; reads the file once and never caches.
namespace ImageThumbnailDecoder {

// The file's first image, no larger than `maxPixel` pixels on its long side (never enlarged),
// decoded from the full image (not an embedded preview) with the file's orientation applied;
// none when the file is not a decodable image.
std::optional<QImage> decode(const QString& path, int maxPixel);

} // namespace ImageThumbnailDecoder
