/*
 * Works out which image formats this process can write, as type identifiers. Qt's list of writer
 * formats is extended with HEIC when HeifCodec can encode it, then translated through a fixed
 * table. The result feeds one ImageEncodingSupport value that current() keeps for the life of the
 * process.
 */
#include "Infrastructure/ImageConversion/ImageWriterSupport.h"

#include "Infrastructure/ImageConversion/HeifCodec.h"

#include <QImageWriter>


namespace ImageWriterSupport {

QStringList typeIdentifiersForWriterFormats(const QList<QByteArray>& formats)
{
    static const QList<std::pair<QByteArray, QString>> identifiers{
        {"png", QStringLiteral("public.png")},
        {"jpeg", QStringLiteral("public.jpeg")},
        {"jpg", QStringLiteral("public.jpeg")},
        {"heic", QStringLiteral("public.heic")},
        {"heif", QStringLiteral("public.heif")},
        {"webp", QStringLiteral("org.webmproject.webp")},
        {"tiff", QStringLiteral("public.tiff")},
        {"tif", QStringLiteral("public.tiff")},
        {"bmp", QStringLiteral("com.microsoft.bmp")},
        {"ico", QStringLiteral("com.microsoft.ico")},
        {"gif", QStringLiteral("com.compuserve.gif")},
    };
    QStringList result;
    for (const QByteArray& format : formats) {
        const QByteArray lowered = format.toLower();
        for (const auto& [name, identifier] : identifiers) {
            // Different names can share an identifier: "jpg" and "jpeg" together yield a single
            // "public.jpeg". The result follows the order in which the formats were given.
            if (name == lowered && !result.contains(identifier))
                result.append(identifier);
        }
    }
    return result;
}

QStringList writableTypeIdentifiers()
{
    QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    // Qt has no HEIC writer here; HEIC is written through libheif when it has an HEVC encoder.
    if (HeifCodec::canEncode())
        formats.append("heic");
    return typeIdentifiersForWriterFormats(formats);
}

const ImageEncodingSupport& current()
{
    // C++ initialises a local static once even when several threads arrive together, so callers
    // need no lock.
    static const ImageEncodingSupport support =
        ImageEncodingSupport::fromWriterTypeIdentifiers(writableTypeIdentifiers());
    return support;
}

} // namespace ImageWriterSupport
