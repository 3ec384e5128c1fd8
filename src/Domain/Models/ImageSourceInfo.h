#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The facts of one source image, read by the conversion service from the file's first image and
// its file-system values. A plain value.
struct ImageSourceInfo {
    QUrl url;
    // The first image's pixel size.
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The EXIF orientation, 1 (upright) to 8.
    int orientation = 1;
    qint64 byteSize = 0;
    // The file's content type as a MIME type name ("image/png"), when known.
    std::optional<QString> utType;
    // The number of images in the file: above 1 for animated and multi-page images.
    int frameCount = 1;

    bool operator==(const ImageSourceInfo&) const = default;
};
