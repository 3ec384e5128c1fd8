#include "Infrastructure/Thumbnails/ContentThumbnailer.h"

#include "Infrastructure/Decoders/DecoderEntries.h"
#include "Infrastructure/Decoders/DecoderLibrary.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Thumbnails/DesktopThumbnailer.h"
#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"
#include "Infrastructure/Thumbnails/ImageThumbnailDecoder.h"

#include <QMimeDatabase>

#include <algorithm>

namespace ContentThumbnailer {

namespace {

std::optional<QImage> cachedPicture(const QString& path, int maxPixel)
{
    std::optional<QImage> cached = FreedesktopThumbnailCache::lookup(path);
    if (cached && std::max(cached->width(), cached->height()) > maxPixel)
        *cached = cached->scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return cached;
}

} // namespace

std::optional<QImage> firstPdfPage(const QString& path, int maxPixel)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    const DecoderEntries* decoders = DecoderLibrary::entries();
    if (!decoders)
        return std::nullopt;
    QImage page = decoders->pdfFirstPage(RegularFile::descriptorPath(*file), maxPixel);
    return page.isNull() ? std::nullopt : std::optional(page);
}

std::optional<QImage> make(const QString& path, int maxPixel)
{
    if (maxPixel < 1)
        return std::nullopt;
    if (std::optional<QImage> cached = cachedPicture(path, maxPixel))
        return cached;
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, file.get());
    std::optional<QImage> own;
    if (type.inherits(QStringLiteral("application/pdf"))) {
        own = firstPdfPage(path, maxPixel);
    } else {
        file->seek(0);
        own = ImageThumbnailDecoder::decodeFrom(*file, maxPixel);
    }
    if (own)
        return own;
    // What no reader of ours pictures, the desktop's thumbnailers may; they fill the cache.
    if (!DesktopThumbnailer::generate(path, type.name(), maxPixel))
        return std::nullopt;
    return cachedPicture(path, maxPixel);
}

} // namespace ContentThumbnailer
