#include "Infrastructure/Platform/LoginItemError.h"

#include "Domain/Support/Localization.h"

LoginItemError::LoginItemError(Case errorCase, QString detail)
    : m_case(errorCase)
    , m_detail(std::move(detail))
{
}

QString LoginItemError::localizationKey() const
{
    switch (m_case) {
    case Case::invalidExecutable:
        return QStringLiteral("menubar.login_item.error.invalid_executable");
    case Case::writeFailed:
        return QStringLiteral("menubar.login_item.error.write_failed");
    case Case::removeFailed:
        return QStringLiteral("menubar.login_item.error.remove_failed");
    }
    return {};
}

QString LoginItemError::description() const
{
    const QString text = L10n::text(localizationKey());
    return m_detail.isEmpty() ? text : text + QStringLiteral(" (") + m_detail + u')';
}
