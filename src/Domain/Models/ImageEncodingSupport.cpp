#include "Domain/Models/ImageEncodingSupport.h"

ImageEncodingSupport
ImageEncodingSupport::fromWriterTypeIdentifiers(const QStringList& typeIdentifiers)
{
    ImageEncodingSupport support{{ImageFormat::png, ImageFormat::jpeg, ImageFormat::pdf}};
    for (const QString& identifier : typeIdentifiers) {
        const QString lowered = identifier.toLower();
        if (lowered == utiIdentifier(ImageFormat::heic))
            support.supported.insert(ImageFormat::heic);
        else if (lowered == utiIdentifier(ImageFormat::webp))
            support.supported.insert(ImageFormat::webp);
    }
    return support;
}

QList<ImageFormat> ImageEncodingSupport::orderedAvailable() const
{
    QList<ImageFormat> ordered;
    for (ImageFormat format : allImageFormats()) {
        if (supported.contains(format))
            ordered.append(format);
    }
    return ordered;
}
