#pragma once

#include "Domain/Models/ImageFormat.h"

#include <optional>

// What the user chose for one conversion. A plain value.
struct ImageConvertOptions {
    ImageFormat format = ImageFormat::jpeg;
    // Compression quality from 0 to 1; used only by lossy formats.
    double quality = 0.8;
    // The longest side of the output in pixels; absent keeps the source's size.
    std::optional<qint64> maxDimension;

    bool operator==(const ImageConvertOptions&) const = default;
};
