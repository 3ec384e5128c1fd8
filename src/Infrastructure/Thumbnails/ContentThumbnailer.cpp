#include "Infrastructure/Thumbnails/ContentThumbnailer.h"

#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"

#include <QMimeDatabase>
#include <QPdfDocument>

#include <algorithm>

namespace ContentThumbnailer {

std::optional<QImage> firstPdfPage(const QString& path, int maxPixel)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return std::nullopt;
    const QSize size =
        document.pagePointSize(0).toSize().scaled(maxPixel, maxPixel, Qt::KeepAspectRatio);
    if (size.isEmpty())
        return std::nullopt;
    QImage page = document.render(0, size);
    return page.isNull() ? std::nullopt : std::optional(page);
}

std::optional<QImage> make(const QString& path, int maxPixel)
{
    if (maxPixel < 1)
        return std::nullopt;
    if (std::optional<QImage> cached = FreedesktopThumbnailCache::lookup(path)) {
        if (std::max(cached->width(), cached->height()) > maxPixel)
            *cached =
                cached->scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return cached;
    }
    if (QMimeDatabase().mimeTypeForFile(path).inherits(QStringLiteral("application/pdf")))
        return firstPdfPage(path, maxPixel);
    return ImageThumbnailDecoder::decode(path, maxPixel);
}

} // namespace ContentThumbnailer
