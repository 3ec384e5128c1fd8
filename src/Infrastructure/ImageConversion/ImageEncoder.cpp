/*
 * Encodes an in-memory picture into file bytes, touching no disk. HEIC is handed to HeifCodec,
 * while PNG, JPEG and WebP go through QImageWriter into a memory buffer. PDF takes a separate path
 * that paints the picture onto a single page.
 */
#include "Infrastructure/ImageConversion/ImageEncoder.h"

#include "Infrastructure/ImageConversion/HeifCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace ImageEncoder {

std::optional<QByteArray> encode(const QImage& image, const ImageConvertOptions& options)
{
    if (options.format == ImageFormat::heic)
        return HeifCodec::encode(image, options.quality);
    QByteArray writerFormat;
    switch (options.format) {
    case ImageFormat::png:
        writerFormat = "png";
        break;
    case ImageFormat::jpeg:
        writerFormat = "jpeg";
        break;
    case ImageFormat::webp:
        writerFormat = "webp";
        break;
    // HEIC has already returned above, so its label just completes the switch; PDF is made by
    // encodePdf.
    case ImageFormat::heic:
    case ImageFormat::pdf:
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, writerFormat);
    // Qt's quality scale runs from 0 to 100: 0.85 becomes 85, and 1.3 is clamped to 100.
    if (isLossy(options.format))
        writer.setQuality(int(std::lround(std::clamp(options.quality, 0.0, 1.0) * 100)));
    if (!writer.write(image))
        return std::nullopt;
    return bytes;
}

QImage flattened(const QImage& image)
{
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    painter.end();
    return opaque;
}

std::optional<QByteArray> encodePdf(const QImage& image)
{
    const QImage page = image.hasAlphaChannel() ? flattened(image) : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit equals one point, so an 800 by 600 picture exactly
    // fills its 800 by 600 point page.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(page.width(), page.height()), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return std::nullopt;
    painter.drawImage(QRect(0, 0, page.width(), page.height()), page);
    // Ending the painter completes the PDF, so the bytes are incomplete before this call.
    if (!painter.end() || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace ImageEncoder
