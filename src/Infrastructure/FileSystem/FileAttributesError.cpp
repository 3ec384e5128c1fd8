#include "Infrastructure/FileSystem/FileAttributesError.h"

#include "Domain/Support/Localization.h"

#include <system_error>

FileAttributesError::FileAttributesError(Case errorCase, int errorNumber, QString path)
    : m_case(errorCase)
    , m_errorNumber(errorNumber)
    , m_path(std::move(path))
{
}

FileAttributesError FileAttributesError::fromErrno(int errorNumber, int fallback,
                                                   const QString& path)
{
    return {Case::systemCall, errorNumber > 0 ? errorNumber : fallback, path};
}

QString FileAttributesError::localizationKey() const
{
    switch (m_case) {
    case Case::systemCall:
        return QStringLiteral("fileattributes.error.failed");
    case Case::hiddenByName:
        return QStringLiteral("fileattributes.error.hidden_by_name");
    case Case::symbolicLink:
        return QStringLiteral("fileattributes.error.symbolic_link");
    case Case::hiddenListUnreadable:
        return QStringLiteral("fileattributes.error.hidden_list_unreadable %@");
    case Case::commaInTagName:
        return QStringLiteral("fileattributes.error.comma_in_tag %@");
    }
    return {};
}

QString FileAttributesError::description() const
{
    const QString reason = QString::fromStdString(std::generic_category().message(m_errorNumber));
    if (m_case == Case::systemCall)
        return reason;
    if (m_case == Case::hiddenListUnreadable)
        return L10n::format(localizationKey(), {reason});
    if (m_case == Case::commaInTagName)
        return L10n::format(localizationKey(), {m_path});
    return L10n::text(localizationKey());
}
