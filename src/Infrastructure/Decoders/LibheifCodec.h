#pragma once

#include "Infrastructure/ImageConversion/HeifCodec.h"

// The libheif side of HeifCodec, inside the decoder library; the app reaches it through
// DecoderLibrary. Stateless; any thread.
namespace LibheifCodec {

using Facts = HeifCodec::Facts;

bool isHeif(const QByteArray& head);
std::optional<Facts> facts(const QString& path);
QImage decode(const QString& path);
std::optional<QByteArray> encode(const QImage& image, double quality);
// Whether this libheif has an HEVC encoder.
bool canEncode();

} // namespace LibheifCodec
