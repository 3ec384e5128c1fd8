#include "Infrastructure/ImageConversion/ImageConversionService.h"

#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/Platform/NoReplaceRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QUuid>

#include <cerrno>
#include <cmath>

namespace {

using SkipReason = ConversionOutcome::SkipReason;

QByteArray writerFormat(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return "png";
    case ImageFormat::jpeg:
        return "jpeg";
    case ImageFormat::heic:
        return "heif";
    case ImageFormat::webp:
        return "webp";
    case ImageFormat::pdf:
        return {};
    }
    return {};
}

QImage prepared(QImage image, const ImageConvertOptions& options)
{
    if (options.maxDimension && *options.maxDimension > 0) {
        const qint64 limit = *options.maxDimension;
        if (image.width() > limit || image.height() > limit)
            image =
                image.scaled(int(limit), int(limit), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    if (flattensAlpha(options.format) && image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }
    return image;
}

int exifOrientation(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

bool writePdf(const QImage& image, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(image.width(), image.height()), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    return painter.end();
}

// Claims the first free output name in the source's folder by renaming the finished temporary
// file onto it; never replaces an item.
std::optional<QString> moveIntoPlace(const QString& temporary, const QString& folder,
                                     const QString& stem, const QString& extension)
{
    for (qint64 n = 1;; ++n) {
        const QString name =
            n == 1 ? stem + u'.' + extension : stem + u' ' + QString::number(n) + u'.' + extension;
        const QString target = QDir(folder).filePath(name);
        const int failure = NoReplaceRename::rename(temporary, target);
        if (failure == 0)
            return target;
        if (failure != EEXIST)
            return std::nullopt;
    }
}

} // namespace

ImageConversionService& ImageConversionService::shared()
{
    static ImageConversionService service;
    return service;
}

ImageConversionService::ImageConversionService()
    : m_worker(QStringLiteral("co.quenby.Tessaplume.imageConversion"))
{
}

QString ImageConversionService::fileExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("png");
    case ImageFormat::jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::heic:
        return QStringLiteral("heic");
    case ImageFormat::webp:
        return QStringLiteral("webp");
    case ImageFormat::pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

QFuture<std::optional<ImageSourceInfo>> ImageConversionService::sourceInfo(const QUrl& url)
{
    return m_worker.async([url]() -> std::optional<ImageSourceInfo> {
        const QString path = url.toLocalFile();
        QImageReader reader(path);
        if (!reader.canRead())
            return std::nullopt;
        const QSize size = reader.size();
        ImageSourceInfo info;
        info.url = url;
        info.pixelWidth = size.width();
        info.pixelHeight = size.height();
        info.orientation = exifOrientation(reader.transformation());
        info.frameCount = std::max(1, reader.imageCount());
        info.byteSize = QFileInfo(path).size();
        info.utType = QMimeDatabase().mimeTypeForFile(path).name();
        return info;
    });
}

QFuture<QList<ConversionOutcome>>
ImageConversionService::convertBatch(const QList<QUrl>& urls, const ImageConvertOptions& options,
                                     Progress progress,
                                     std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.async([urls, options, progress, cancellation] {
        QList<ConversionOutcome> outcomes;
        const int total = int(urls.size());
        for (const QUrl& url : urls) {
            if (cancellation && cancellation->flag())
                outcomes << ConversionOutcome::skipped(url, SkipReason::cancelled);
            else
                outcomes << convert(url, options);
            if (progress)
                progress(int(outcomes.size()), total);
        }
        return outcomes;
    });
}

ConversionOutcome ImageConversionService::convert(const QUrl& source,
                                                  const ImageConvertOptions& options)
{
    const QString path = source.toLocalFile();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return ConversionOutcome::skipped(source, SkipReason::notAnImage);
    QImage image = reader.read();
    if (image.isNull())
        return ConversionOutcome::skipped(source, SkipReason::decodeFailed);
    if (!ImageWriterSupport::current().supported.contains(options.format))
        return ConversionOutcome::skipped(source, SkipReason::encodeUnsupported);
    image = prepared(std::move(image), options);

    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
        return ConversionOutcome::skipped(source, SkipReason::notWritable);
    const QString temporary = QDir(folder).filePath(
        u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tpimgtmp"));

    bool written = false;
    if (options.format == ImageFormat::pdf) {
        written = writePdf(image, temporary);
    } else {
        QImageWriter writer(temporary, writerFormat(options.format));
        if (isLossy(options.format))
            writer.setQuality(int(std::lround(std::clamp(options.quality, 0.0, 1.0) * 100)));
        written = writer.write(image);
    }
    if (!written) {
        QFile::remove(temporary);
        return ConversionOutcome::skipped(source, SkipReason::encodeFailed);
    }
    const std::optional<QString> output =
        moveIntoPlace(temporary, folder, info.completeBaseName(), fileExtension(options.format));
    if (!output) {
        QFile::remove(temporary);
        return ConversionOutcome::skipped(source, SkipReason::writeFailed);
    }
    return ConversionOutcome::converted(source, QUrl::fromLocalFile(*output),
                                        QFileInfo(*output).size());
}
