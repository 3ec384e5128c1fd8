#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// The output formats of image conversion, in the order menus list them. The raw value names the
// format in stored choices and in `fromRaw`.
enum class ImageFormat { png, jpeg, heic, webp, pdf };

// Every format in declaration order.
const QList<ImageFormat>& allImageFormats();

// "png", "jpeg", "heic", "webp", "pdf".
QString rawName(ImageFormat format);

// The case whose raw value is exactly `raw`; nothing for any other text (case-sensitive).
template <>
std::optional<ImageFormat> fromRaw<ImageFormat>(QStringView raw);

// The label key, "image_convert.format." followed by the raw value.
QString displayNameKey(ImageFormat format);
// The localised label.
QString displayName(ImageFormat format);

// The uniform type identifier the format is encoded as ("public.png", "public.jpeg",
// "public.heic", "org.webmproject.webp", "com.adobe.pdf").
QString utiIdentifier(ImageFormat format);

// The quality option applies (jpeg, heic, webp).
bool isLossy(ImageFormat format);

// The format cannot keep transparency, so the image is drawn onto an opaque background before it
// is written (jpeg, pdf).
bool flattensAlpha(ImageFormat format);

size_t qHash(ImageFormat format, size_t seed = 0) noexcept;
