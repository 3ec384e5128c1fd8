#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Decodes a small picture of an image file. Any thread; reads the file once and never caches.
namespace ImageThumbnailDecoder {

// Set once for every image reader of the process: no decode may allocate more than this.
constexpr int allocationLimitMiB = 128;
// Pictures larger than this are refused when their format cannot be scaled while decoding.
constexpr qint64 maxUnscaledPixels = 30'000'000;

// The file's first image, no larger than `maxPixel` pixels on its long side (never enlarged),
// decoded from the full image (not an embedded preview) with the file's orientation applied;
// none when the file is not a decodable image or decoding it would pass the limits above.
std::optional<QImage> decode(const QString& path, int maxPixel);

} // namespace ImageThumbnailDecoder
