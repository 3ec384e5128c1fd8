#include "Domain/Models/ImageConvertError.h"

namespace {

QString caseName(ImageConvertError::Case errorCase)
{
    switch (errorCase) {
    case ImageConvertError::Case::destinationCreationFailed:
        return QStringLiteral("destinationCreationFailed");
    case ImageConvertError::Case::encodeFailed: return QStringLiteral("encodeFailed");
    case ImageConvertError::Case::pdfBuildFailed: return QStringLiteral("pdfBuildFailed");
    case ImageConvertError::Case::notWritable: return QStringLiteral("notWritable");
    }
    return {};
}

} // namespace

ImageConvertError::ImageConvertError(Case errorCase, const QUrl& url)
    : m_case(errorCase)
    , m_url(url)
{
}

QString ImageConvertError::localizationKey() const
{
    switch (m_case) {
    case Case::destinationCreationFailed:
        return QStringLiteral("image_convert.error.destination_creation_failed");
    case Case::encodeFailed: return QStringLiteral("image_convert.error.encode_failed");
    case Case::pdfBuildFailed: return QStringLiteral("image_convert.error.pdf_build_failed");
    case Case::notWritable: return QStringLiteral("image_convert.error.not_writable");
    }
    return {};
}

QString ImageConvertError::description() const
{
    return caseName(m_case) + u'(' + m_url.toDisplayString(QUrl::PreferLocalFile) + u')';
}

bool ImageConvertError::operator==(const ImageConvertError& other) const
{
    return m_case == other.m_case && m_url == other.m_url;
}
