#include "Domain/Models/ImageFormat.h"

#include "Domain/Support/Localization.h"

#include <QHashFunctions>

const QList<ImageFormat>& allImageFormats()
{
    static const QList<ImageFormat> formats{ImageFormat::png, ImageFormat::jpeg, ImageFormat::heic,
                                            ImageFormat::webp, ImageFormat::pdf};
    return formats;
}

QString rawName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return QStringLiteral("png");
    case ImageFormat::jpeg: return QStringLiteral("jpeg");
    case ImageFormat::heic: return QStringLiteral("heic");
    case ImageFormat::webp: return QStringLiteral("webp");
    case ImageFormat::pdf: return QStringLiteral("pdf");
    }
    return QStringLiteral("png");
}

template <>
std::optional<ImageFormat> fromRaw<ImageFormat>(QStringView raw)
{
    for (ImageFormat format : allImageFormats()) {
        if (rawName(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString displayNameKey(ImageFormat format)
{
    return QStringLiteral("image_convert.format.") + rawName(format);
}

QString displayName(ImageFormat format)
{
    return L10n::text(displayNameKey(format));
}

QString utiIdentifier(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png: return QStringLiteral("public.png");
    case ImageFormat::jpeg: return QStringLiteral("public.jpeg");
    case ImageFormat::heic: return QStringLiteral("public.heic");
    case ImageFormat::webp: return QStringLiteral("org.webmproject.webp");
    case ImageFormat::pdf: return QStringLiteral("com.adobe.pdf");
    }
    return {};
}

bool isLossy(ImageFormat format)
{
    return format == ImageFormat::jpeg || format == ImageFormat::heic
           || format == ImageFormat::webp;
}

bool flattensAlpha(ImageFormat format)
{
    return format == ImageFormat::jpeg || format == ImageFormat::pdf;
}

size_t qHash(ImageFormat format, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(format), seed);
}
