/*
 * Builds the message of a failed encoding: the localized sentence, then the path in quotes and the
 * detail after a colon, each left out when empty and neither of them translated.
 */
#include "Domain/Support/JsonEncodingError.h"

#include "Domain/Support/Localization.h"

#include <utility>

JsonEncodingError::JsonEncodingError(QString path, QString detail)
    : m_path(std::move(path))
    , m_detail(std::move(detail))
{
}

QString JsonEncodingError::localizationKey() const
{
    return QStringLiteral("json.error.invalid_value_for_encoding");
}

QString JsonEncodingError::description() const
{
    QString text = L10n::text(localizationKey());
    if (!m_path.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(m_path);
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text;
}
