#include "Infrastructure/FileSystem/VolumeError.h"

#include "Domain/Support/Localization.h"

VolumeError::VolumeError(Case errorCase, QString message)
    : m_case(errorCase)
    , m_message(std::move(message))
{
}

QString VolumeError::localizationKey() const
{
    switch (m_case) {
    case Case::notEjectable:
        return QStringLiteral("volume.error.not_ejectable");
    case Case::serviceUnavailable:
        return QStringLiteral("volume.error.service_unavailable");
    case Case::refused:
        return QStringLiteral("volume.error.refused");
    }
    return {};
}

QString VolumeError::description() const
{
    const QString text = L10n::text(localizationKey());
    return m_message.isEmpty() ? text : text + QStringLiteral(" ") + m_message;
}
