#include "Infrastructure/ImageConversion/ImageConversionService.h"

#include "Domain/Models/ImageConvertError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/ImageConversion/ImageEncoder.h"
#include "Infrastructure/ImageConversion/ImageSourceReader.h"
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/NoReplaceRename.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SkipReason = ConversionOutcome::SkipReason;

constexpr qint64 proxyLongerSide = 2048;

// The output's name with the counter n: "holiday.jpg" for 1, then "holiday 2.jpg", ...
QString outputName(const QString& stem, const QString& extension, qint64 n)
{
    return n == 1 ? stem + u'.' + extension : stem + u' ' + QString::number(n) + u'.' + extension;
}

// The source's name without its last extension ("archive.tar.gz" gives "archive.tar").
QString stemOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

struct Placement {
    std::optional<QString> output;
    QString failure;
};

// Claims the first free output name by renaming the finished temporary file onto it; the rename
// never replaces an item, so a name taken meanwhile only moves on to the next one.
Placement moveIntoPlace(const QString& temporary, const QString& folder, const QString& stem,
                        const QString& extension)
{
    for (qint64 n = 1;; ++n) {
        const QString target = QDir(folder).filePath(outputName(stem, extension, n));
        const int failure = NoReplaceRename::rename(temporary, target);
        if (failure == 0)
            return {target, {}};
        if (failure != EEXIST)
            return {std::nullopt, NoReplaceRename::errorText(failure)};
    }
}

// Writes the encoded output into a temporary file of its own: created exclusively (never
// through a link or over an item), flushed and synced, every failure (a full disk) reported.
// The failure text, or nothing on success.
std::optional<QString> writeTemporary(const QByteArray& bytes, const QString& temporary)
{
    const QByteArray path = FileNameBytes::fromText(temporary);
    const int descriptor =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written,
                                     std::size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            const int error = step < 0 ? errno : ENOSPC;
            ::close(descriptor);
            return QString::fromLocal8Bit(std::strerror(error));
        }
        written += step;
    }
    if (::fsync(descriptor) != 0 || ::close(descriptor) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

// The encoded output of `image` in the options' format; none when it cannot be encoded.
std::optional<QByteArray> encoded(const QImage& image, const ImageConvertOptions& options)
{
    if (options.format == ImageFormat::pdf)
        return ImageEncoder::encodePdf(image);
    const QImage input = flattensAlpha(options.format) && image.hasAlphaChannel()
                             ? ImageEncoder::flattened(image)
                             : image;
    return ImageEncoder::encode(input, options);
}

} // namespace

ImageConversionService& ImageConversionService::shared()
{
    static ImageConversionService service;
    return service;
}

ImageConversionService::ImageConversionService(ImageEncodingSupport support)
    : m_support(std::move(support))
    , m_worker(QStringLiteral("co.quenby.Tessaplume.imageConversion"))
{
}

ImageConversionService::ImageConversionService()
    : ImageConversionService(ImageWriterSupport::current())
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
    return m_worker.async([url] { return ImageSourceReader::sourceInfo(url); });
}

QFuture<std::optional<qint64>>
ImageConversionService::estimatedSize(const QUrl& url, const ImageConvertOptions& options)
{
    return m_worker.async([this, url, options] { return estimateOnWorker(url, options); });
}

QFuture<ConversionOutcome> ImageConversionService::convert(const QUrl& url,
                                                           const ImageConvertOptions& options)
{
    return m_worker.async([this, url, options] { return convertOnWorker(url, options); });
}

QFuture<QList<ConversionOutcome>>
ImageConversionService::convertBatch(const QList<QUrl>& urls, const ImageConvertOptions& options,
                                     Progress progress,
                                     std::shared_ptr<TransferCancellation> cancellation)
{
    return m_worker.async([this, urls, options, progress, cancellation] {
        QList<ConversionOutcome> outcomes;
        const int total = int(urls.size());
        for (const QUrl& url : urls) {
            std::function<void(const QUrl&)> gate;
            {
                const QMutexLocker lock(&m_gateLock);
                gate = m_batchFileGate;
            }
            if (gate)
                gate(url);
            if (cancellation && cancellation->flag()) {
                outcomes << ConversionOutcome::skipped(url, SkipReason::cancelled);
            } else {
                try {
                    outcomes << convertOnWorker(url, options);
                } catch (const std::exception&) {
                    outcomes << ConversionOutcome::skipped(url, SkipReason::writeFailed);
                }
            }
            if (progress)
                progress(int(outcomes.size()), total);
        }
        return outcomes;
    });
}

void ImageConversionService::setBatchFileGate(std::function<void(const QUrl&)> gate)
{
    const QMutexLocker lock(&m_gateLock);
    m_batchFileGate = std::move(gate);
}

QFuture<void> ImageConversionService::clearProxyCache()
{
    return m_worker.async([this] {
        m_proxyURL.reset();
        m_proxyImage = QImage();
    });
}

ConversionOutcome ImageConversionService::convertOnWorker(const QUrl& url,
                                                          const ImageConvertOptions& options) const
{
    const QString path = url.toLocalFile();
    const QFileInfo source(path);
    const QString name = source.fileName();
    AppLog::info(LogCategory::general,
                 QStringLiteral("imgconvert start %1 fmt=%2").arg(name, rawName(options.format)));

    const std::optional<ImageSourceInfo> info = ImageSourceReader::sourceInfo(url);
    if (!info) {
        AppLog::error(LogCategory::general, QStringLiteral("imgconvert skip notAnImage ") + name);
        return ConversionOutcome::skipped(url, SkipReason::notAnImage);
    }
    const QImage image = ImageSourceReader::decoded(path, options.maxDimension);
    if (image.isNull()) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("imgconvert skip decodeFailed %1 src=%2x%3")
                          .arg(name)
                          .arg(info->pixelWidth)
                          .arg(info->pixelHeight));
        return ConversionOutcome::skipped(url, SkipReason::decodeFailed);
    }
    if (options.format != ImageFormat::pdf && !m_support.supported.contains(options.format))
        return ConversionOutcome::skipped(url, SkipReason::encodeUnsupported);

    const QString folder = source.absolutePath();
    if (!FileStatus::isWritable(folder)) {
        AppLog::error(LogCategory::general, QStringLiteral("imgconvert skip notWritable ") + name);
        return ConversionOutcome::skipped(url, SkipReason::notWritable);
    }

    const QString temporary =
        QDir(folder).filePath(u'.' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                              + QStringLiteral(".tpimgtmp"));
    const QString stem = stemOf(name);
    const QString extension = fileExtension(options.format);
    std::optional<QString> failure;
    const std::optional<QByteArray> bytes = encoded(image, options);
    if (!bytes && options.format == ImageFormat::pdf) {
        AppLog::error(LogCategory::general, QStringLiteral("imgconvert pdf write=false %1 cg=%2x%3")
                                                .arg(name)
                                                .arg(image.width())
                                                .arg(image.height()));
        failure = ImageConvertError(ImageConvertError::Case::pdfBuildFailed,
                                    QUrl::fromLocalFile(
                                        QDir(folder).filePath(outputName(stem, extension, 1))))
                      .description();
    } else if (!bytes) {
        failure = ImageConvertError(ImageConvertError::Case::encodeFailed,
                                    QUrl::fromLocalFile(temporary))
                      .description();
    } else {
        failure = writeTemporary(*bytes, temporary);
    }
    Placement placement;
    if (!failure) {
        placement = moveIntoPlace(temporary, folder, stem, extension);
        if (!placement.output)
            failure = placement.failure;
    }
    if (failure) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("imgconvert writeFailed %1 err=%2").arg(name, *failure));
        ::unlink(FileNameBytes::fromText(temporary).constData());
        return ConversionOutcome::skipped(url, SkipReason::writeFailed);
    }

    const std::optional<struct stat> output = FileStatus::of(*placement.output);
    const qint64 size = output ? qint64(output->st_size) : 0;
    AppLog::info(LogCategory::general, QStringLiteral("imgconvert ok %1 bytes=%2")
                                           .arg(QFileInfo(*placement.output).fileName())
                                           .arg(size));
    return ConversionOutcome::converted(url, QUrl::fromLocalFile(*placement.output), size);
}

std::optional<qint64> ImageConversionService::estimateOnWorker(const QUrl& url,
                                                               const ImageConvertOptions& options)
{
    const std::optional<ImageSourceInfo> info = ImageSourceReader::sourceInfo(url);
    if (!info)
        return std::nullopt;
    const qint64 longer = std::max(info->pixelWidth, info->pixelHeight);
    if (longer < 1)
        return std::nullopt;
    const double scale =
        double(ImageSourceReader::targetLongerSide(longer, options.maxDimension)) / double(longer);
    const qint64 width = std::max<qint64>(1, qint64(scale * info->pixelWidth));
    const qint64 height = std::max<qint64>(1, qint64(scale * info->pixelHeight));
    if (options.format == ImageFormat::pdf)
        return qint64(double(width * height) * 4 * 0.4);
    if (!m_support.supported.contains(options.format))
        return std::nullopt;
    const QImage sample = proxy(url);
    if (sample.isNull())
        return std::nullopt;
    const std::optional<QByteArray> bytes = ImageEncoder::encode(sample, options);
    if (!bytes)
        return std::nullopt;
    const qint64 proxyPixels = qint64(sample.width()) * sample.height();
    double ratio = proxyPixels > 0 ? double(width * height) / double(proxyPixels) : 1.0;
    ratio = std::max(ratio, 0.0001);
    return qint64(ratio * double(bytes->size()));
}

QImage ImageConversionService::proxy(const QUrl& url)
{
    if (m_proxyURL == url && !m_proxyImage.isNull())
        return m_proxyImage;
    QImage image = ImageSourceReader::decoded(url.toLocalFile(), proxyLongerSide);
    if (image.isNull())
        return {};
    m_proxyURL = url;
    m_proxyImage = image;
    return image;
}
