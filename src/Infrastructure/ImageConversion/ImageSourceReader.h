#pragma once

#include "Domain/Models/ImageSourceInfo.h"

#include <QImage>
#include <QUrl>

#include <optional>

// Reads source images for conversion and previews: Qt's image plug-ins, and libheif for HEIC.
// Stateless; any thread.
namespace ImageSourceReader {

// The facts of the file's first image, its size given upright; nothing when the file is not a
// readable image (no reader, or no positive pixel size).
std::optional<ImageSourceInfo> sourceInfo(const QUrl& url);

// The longer side an output gets: `maxDimension` when it is at least 1 and below the source's
// longer side `longerSide`, else `longerSide`. Images are never enlarged.
qint64 targetLongerSide(qint64 longerSide, std::optional<qint64> maxDimension);

// The first image of the file, upright, decoded straight at the target size of `maxDimension`;
// null when it cannot be read.
QImage decoded(const QString& path, std::optional<qint64> maxDimension);

} // namespace ImageSourceReader
