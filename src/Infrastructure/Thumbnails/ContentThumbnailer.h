#pragma once

#include <QImage>
#include <QString>

#include <optional>

// A picture of any file's content, as a thumbnail: the freedesktop cache's picture when another
// program made one, else our own (the first page of a PDF document or the file's image, by
// content, whatever its name says), else one the desktop's thumbnailers make into the cache.
// Only regular files are read. Any thread; blocking, for at most the thumbnailers' time limit.
namespace ContentThumbnailer {

// No larger than `maxPixel` on its long side; none when no picture can be made.
std::optional<QImage> make(const QString& path, int maxPixel);

// The first page of a PDF document, no larger than `maxPixel` on its long side.
std::optional<QImage> firstPdfPage(const QString& path, int maxPixel);

} // namespace ContentThumbnailer
