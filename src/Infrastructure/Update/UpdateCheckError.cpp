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
    }
    return {};
}

QString UpdateCheckError::description() const
{
    if (m_case == Case::badStatus)
        return L10n::format(localizationKey(), {QString::number(m_statusCode)});
    return L10n::text(localizationKey());
}
