/*
 * Builds keyring errors through one named factory per failed operation and turns case and status
 * into a localized sentence. The detail text stays out of that sentence.
 */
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

KeychainError KeychainError::readFailed(int status, const QString& detail)
{
    return KeychainError(Case::readFailed, status, detail);
}

QString KeychainError::localizationKey() const
{
    switch (m_case) {
    case Case::saveFailed:
        return QStringLiteral("keychain.error.save_failed %@");
    case Case::deleteFailed:
        return QStringLiteral("keychain.error.delete_failed %@");
    case Case::readFailed:
        // Leaves for the shared return below, so a value outside the enum would still yield a key.
        break;
    }
    return QStringLiteral("keychain.error.read_failed %@");
}

QString KeychainError::description() const
{
    // The status fills the key's %@ placeholder as decimal text, for example "3".
    return L10n::format(localizationKey(), {QString::number(m_status)});
}
