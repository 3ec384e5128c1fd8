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
    // A one-bit picture scaled while it is decoded loses its colours: the reader scales it as
    // black and white, dithered into a grey checker (a two-colour palette PNG). It is read whole
    // (an eighth of a byte a pixel) and scaled in colour here.
    const QImage::Format stored = reader.imageFormat();
    const bool canScale = reader.supportsOption(QImageIOHandler::ScaledSize)
                          && stored != QImage::Format_Mono && stored != QImage::Format_MonoLSB;
    // A reader that cannot scale while decoding expands the whole picture first.
    const QSize full = reader.size();
    if (full.isValid() && qint64(full.width()) * full.height() > maxUnscaledPixels && !canScale)
        return std::nullopt;
    // Scaling while decoding keeps large photos from being expanded whole in memory; the long
    // side is the same before and after the orientation is applied.
    if (canScale && full.isValid() && std::max(full.width(), full.height()) > maxPixel)
        reader.setScaledSize(full.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace ImageThumbnailDecoder
