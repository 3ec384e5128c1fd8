/*
 * Reads an image file's facts or its pixels. Both entry points open the file through RegularFile,
 * look at its first bytes, and then take either the HEIF path through HeifCodec or the
 * QImageReader path. Qt reports sizes as stored, before any rotation, so sourceInfo swaps the
 * sides itself while decoded lets the reader turn the picture. The size arithmetic is shared, so
 * both decoding paths shrink a picture by the same rule.
 */
#include "Infrastructure/ImageConversion/ImageSourceReader.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/ImageConversion/HeifCodec.h"

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>

namespace {

// Whether the open file holds HEIF; its position stays where it was.
bool isHeifFile(QFile& file)
{
    // Peeking leaves the position alone, so QImageReader can still start at the first byte.
    return HeifCodec::isHeif(file.peek(64));
}

// Maps Qt's transformation to the EXIF orientation number, 1 to 8; a picture needing no turn falls
// to the default, 1.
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

// Orientations 5 to 8 include a quarter turn, which exchanges width and height.
bool turnsByQuarter(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Shrinks proportionally and never enlarges: 4000 by 1000 with target 1000 gives 1000 by 250.
// Fractions are cut off, so the floor of 1 keeps a thin picture from losing a side: 4000 by 2
// gives 1000 by 1, not 1000 by 0.
QSize scaledToLongerSide(QSize size, qint64 target)
{
    const qint64 longer = std::max(size.width(), size.height());
    if (longer <= target)
        return size;
    const double scale = double(target) / double(longer);
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}

} // namespace

namespace ImageSourceReader {

// The file is read through a descriptor opened by its bytes: a path handed to Qt's readers or to
// libheif would be read as the text form's UTF-8, another name when the name is not text.
std::optional<ImageSourceInfo> sourceInfo(const QUrl& url)
{
    const QString path = FileNameBytes::localPath(url);
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    ImageSourceInfo info;
    info.url = url;
    if (isHeifFile(*file)) {
        const std::optional<HeifCodec::Facts> facts =
            HeifCodec::facts(RegularFile::descriptorPath(*file));
        if (!facts)
            return std::nullopt;
        info.pixelWidth = facts->width;
        info.pixelHeight = facts->height;
        info.frameCount = facts->imageCount;
    } else {
        QImageReader reader(file.get());
        if (!reader.canRead())
            return std::nullopt;
        const QSize stored = reader.size();
        info.pixelWidth = stored.width();
        info.pixelHeight = stored.height();
        info.orientation = exifOrientation(reader.transformation());
        // Qt can report 0 or less when a format cannot count its images; a readable file still
        // counts as one.
        info.frameCount = std::max(1, reader.imageCount());
        // Stored as 4000 by 3000 with orientation 6, the picture is reported as 3000 by 4000.
        if (turnsByQuarter(info.orientation))
            std::swap(info.pixelWidth, info.pixelHeight);
    }
    // This also catches a reader that cannot tell the size, since Qt then returns an invalid QSize
    // with sides of -1.
    if (info.pixelWidth < 1 || info.pixelHeight < 1)
        return std::nullopt;
    info.byteSize = file->size();
    // Reading the image may have moved the position; type detection needs the content from its
    // beginning.
    file->seek(0);
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, file.get());
    // The default type means the content was not recognised, so utType is left unset.
    if (type.isValid() && !type.isDefault())
        info.utType = type.name();
    return info;
}

qint64 targetLongerSide(qint64 longerSide, std::optional<qint64> maxDimension)
{
    if (maxDimension && *maxDimension >= 1 && *maxDimension < longerSide)
        return *maxDimension;
    return longerSide;
}

QImage decoded(const QString& path, std::optional<qint64> maxDimension)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return {};
    if (isHeifFile(*file)) {
        const QImage full = HeifCodec::decode(RegularFile::descriptorPath(*file));
        if (full.isNull())
            return {};
        const qint64 target = targetLongerSide(std::max(full.width(), full.height()), maxDimension);
        // HEIF is decoded at full size and scaled afterwards, unlike the other formats, where the
        // reader is given the target size before reading.
        const QSize size = scaledToLongerSide(full.size(), target);
        // The computed size already carries the proportions, so ignoring the aspect ratio here
        // yields exactly that size.
        return size == full.size()
                   ? full
                   : full.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.width() < 1 || stored.height() < 1)
        return {};
    // The scaled size is in stored orientation: the reader turns the picture after scaling.
    const qint64 target = targetLongerSide(std::max(stored.width(), stored.height()), maxDimension);
    const QSize size = scaledToLongerSide(stored, target);
    // The longer side has the same length before and after a quarter turn, so the limit also holds
    // for the upright result.
    if (size != stored)
        reader.setScaledSize(size);
    return reader.read();
}

} // namespace ImageSourceReader
