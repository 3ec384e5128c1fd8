#include "Infrastructure/Update/UpdateCheckError.h"

#include "Domain/Support/Localization.h"

UpdateCheckError::UpdateCheckError(Case errorCase, int statusCode, QString detail)
    : m_case(errorCase)
    , m_statusCode(statusCode)
    , m_detail(std::move(detail))
{
}

UpdateCheckError UpdateCheckError::network(QString detail)
{
    return {Case::network, 0, std::move(detail)};
}

UpdateCheckError UpdateCheckError::badStatus(int statusCode)
{
    return {Case::badStatus, statusCode, {}};
}

UpdateCheckError UpdateCheckError::decode(QString detail)
{
    return {Case::decode, 0, std::move(detail)};
}

UpdateCheckError UpdateCheckError::missingBundleBuild()
{
    return {Case::missingBundleBuild, 0, {}};
}

UpdateCheckError UpdateCheckError::foreignDownload(const QUrl& download)
{
    return {Case::foreignDownload, 0, download.toString()};
}

QString UpdateCheckError::localizationKey() const
{
    switch (m_case) {
    case Case::network:
        return QStringLiteral("update.error.network");
    case Case::badStatus:
        return QStringLiteral("update.error.bad_status %lld");
    case Case::decode:
        return QStringLiteral("update.error.decode");
    case Case::missingBundleBuild:
        return QStringLiteral("update.error.bundle_build");
    case Case::foreignDownload:
        return QStringLiteral("update.error.foreign_download %@");
    }
    return {};
}

QString UpdateCheckError::description() const
{
    if (m_case == Case::badStatus)
        return L10n::format(localizationKey(), {QString::number(m_statusCode)});
    if (m_case == Case::foreignDownload)
        return L10n::format(localizationKey(), {m_detail});
    return L10n::text(localizationKey());
}
