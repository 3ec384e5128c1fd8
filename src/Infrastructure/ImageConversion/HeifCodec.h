#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// HEIC/HEIF reading and writing through libheif, for the formats Qt's image plug-ins do not
// handle here. libheif lives in the decoder library (DecoderLibrary), loaded by the first call
// that needs it; when it cannot be loaded, every call fails as for an unreadable file.
// Stateless; any thread.
namespace HeifCodec {

struct Facts {
    // The primary image's size after its own rotation and mirroring, which decoding applies.
    int width = 0;
    int height = 0;
    // The number of top-level images in the file.
    int imageCount = 1;
};

// Whether the first bytes of a file (at least 12) mark an HEIF container libheif can read.
bool isHeif(const QByteArray& head);

// The primary image's facts; nothing when the file cannot be parsed.
std::optional<Facts> facts(const QString& path);

// The primary image, upright, as ARGB32 (or RGB32 without alpha); null on failure.
QImage decode(const QString& path);

// The image encoded as HEVC with the lossy quality 0...1; alpha is kept. Nothing when this
// libheif has no HEVC encoder or the encoding fails.
std::optional<QByteArray> encode(const QImage& image, double quality);

// Whether this libheif has an HEVC encoder, that is whether encode() can succeed.
bool canEncode();

} // namespace HeifCodec
