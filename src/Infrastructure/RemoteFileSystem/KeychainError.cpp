#include "Infrastructure/RemoteFileSystem/KeychainError.h"

#include "Domain/Support/Localization.h"

KeychainError::KeychainError(Case errorCase, int status, const QString& detail)
    : m_case(errorCase)
    , m_status(status)
    , m_detail(detail)
{
}

KeychainError KeychainError::saveFailed(int status, const QString& detail)
{
    return KeychainError(Case::saveFailed, status, detail);
}

KeychainError KeychainError::deleteFailed(int status, const QString& detail)
{
    return KeychainError(Case::deleteFailed, status, detail);
}

QString KeychainError::localizationKey() const
{
    return m_case == Case::saveFailed ? QStringLiteral("keychain.error.save_failed %@")
                                      : QStringLiteral("keychain.error.delete_failed %@");
}

QString KeychainError::description() const
{
    return L10n::format(localizationKey(), {QString::number(m_status)});
}
