#include "Infrastructure/Compare/FileCompareError.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

FileCompareError::FileCompareError(Case errorCase, QString folderName)
    : m_case(errorCase)
    , m_folderName(std::move(folderName))
{
}

QString FileCompareError::localizationKey() const
{
    switch (m_case) {
    case Case::cannotEnumerate:
        return QStringLiteral("compare.error.cannot_enumerate");
    case Case::specialFile:
        return QStringLiteral("compare.error.special_file");
    case Case::cancelled:
        return QStringLiteral("compare.error.cancelled");
    }
    return {};
}

QString FileCompareError::description() const
{
    if (m_case == Case::cannotEnumerate)
        return L10n::format(localizationKey(), {FileNameBytes::displayed(m_folderName)});
    return L10n::text(localizationKey());
}
