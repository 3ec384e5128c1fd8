#pragma once

#include "Domain/Models/ImageConvertOptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Encodes one picture into an output format. Stateless; any thread.
namespace ImageEncoder {

// The picture in `options.format` (not PDF), with the lossy quality for JPEG, HEIC and WebP and
// no metadata. The picture is encoded as given: flattening is the caller's choice. Nothing when
// the format has no encoder here or encoding fails.
std::optional<QByteArray> encode(const QImage& image, const ImageConvertOptions& options);

// The picture drawn over opaque white, for formats without transparency.
QImage flattened(const QImage& image);

// A one-page PDF whose page is the picture's size, one pixel per point, the picture flattened
// when it has alpha; none when the PDF cannot be made. Made in memory, so the caller writes it
// to disk the way it writes every other format.
std::optional<QByteArray> encodePdf(const QImage& image);

} // namespace ImageEncoder
