#pragma once

#include "Domain/Models/ImageEncodingSupport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What this machine's image writers can produce. Any thread.
namespace ImageWriterSupport {

// The uniform type identifiers of the formats `QImageWriter` can write here ("public.png",
// "org.webmproject.webp" with the WebP plug-in, ...). Formats without a known identifier are left
// out.
QStringList writableTypeIdentifiers();

// The type identifiers for a list of `QImageWriter` format names ("png", "jpg", "webp", "heif").
QStringList typeIdentifiersForWriterFormats(const QList<QByteArray>& formats);

// The encoding support of this process, worked out once on first use from
// `writableTypeIdentifiers()`. PDF is always written through QPdfWriter.
const ImageEncodingSupport& current();

} // namespace ImageWriterSupport
