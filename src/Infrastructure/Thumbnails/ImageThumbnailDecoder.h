#pragma once

#include <QImage>
#include <QString>

class QIODevice;

#include <optional>

// Decodes a small picture of an image file. Any thread; reads the file once and never caches. Only
// regular files are opened: a FIFO, socket or device gives none at once.
namespace ImageThumbnailDecoder {

// Set once for every image reader of the process: no decode may allocate more than this.
constexpr int allocationLimitMiB = 128;
// Pictures larger than this are refused when their format cannot be scaled while decoding.
constexpr qint64 maxUnscaledPixels = 30'000'000;

// The file's first image, no larger than `maxPixel` pixels on its long side (never enlarged),
// decoded from the full image (not an embedded preview) with the file's orientation applied;
// none when the file is not a decodable image or decoding it would pass the limits above.
std::optional<QImage> decode(const QString& path, int maxPixel);
// The same from a device the caller opened (at its start).
std::optional<QImage> decodeFrom(QIODevice& device, int maxPixel);

} // namespace ImageThumbnailDecoder
