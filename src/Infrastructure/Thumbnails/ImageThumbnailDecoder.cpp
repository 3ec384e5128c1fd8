#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"

#include "Infrastructure/FileSystem/RegularFile.h"

#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace ImageThumbnailDecoder {

std::optional<QImage> decode(const QString& path, int maxPixel)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return decodeFrom(*file, maxPixel);
}

std::optional<QImage> decodeFrom(QIODevice& device, int maxPixel)
{
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(allocationLimitMiB); });
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || maxPixel < 1)
        return std::nullopt;
    // A reader that cannot scale while decoding expands the whole picture first.
    const QSize header = reader.size();
    if (header.isValid() && qint64(header.width()) * header.height() > maxUnscaledPixels
        && !reader.supportsOption(QImageIOHandler::ScaledSize))
        return std::nullopt;
    // Scaling while decoding keeps large photos from being expanded whole in memory; the long
    // side is the same before and after the orientation is applied.
    const QSize full = reader.size();
    const bool scaledByReader = full.isValid() && std::max(full.width(), full.height()) > maxPixel;
    if (scaledByReader)
        reader.setScaledSize(full.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ImageThumbnailDecoder
