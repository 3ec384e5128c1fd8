#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"

#include <QImageReader>

#include <algorithm>

namespace ImageThumbnailDecoder {

std::optional<QImage> decode(const QString& path, int maxPixel)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || maxPixel < 1)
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
