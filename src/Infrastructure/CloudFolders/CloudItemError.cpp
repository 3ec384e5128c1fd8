#include "Infrastructure/CloudFolders/CloudItemError.h"

#include "Domain/Support/Localization.h"

CloudItemError::CloudItemError(Case errorCase, QString path)
    : m_case(errorCase)
    , m_path(std::move(path))
{
}

QString CloudItemError::localizationKey() const
{
    switch (m_case) {
    case Case::notCloudItem:
        return QStringLiteral("cloud.error.not_cloud_item");
    }
    return {};
}

QString CloudItemError::description() const
{
    return L10n::text(localizationKey());
}
