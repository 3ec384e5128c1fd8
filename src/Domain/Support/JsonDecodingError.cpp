#include "Domain/Support/JsonDecodingError.h"

#include "Domain/Support/Localization.h"

#include <utility>

JsonDecodingError::JsonDecodingError(Case errorCase, QString path, QString detail)
    : m_case(errorCase)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
{
}

QString JsonDecodingError::localizationKey() const
{
    switch (m_case) {
    case Case::malformedDocument:
        return QStringLiteral("json.error.malformed_document");
    case Case::missingMember:
        return QStringLiteral("json.error.missing_member");
    case Case::nullValue:
        return QStringLiteral("json.error.null_value");
    case Case::wrongType:
        return QStringLiteral("json.error.wrong_type");
    case Case::invalidValue:
        return QStringLiteral("json.error.invalid_value");
    }
    return QStringLiteral("json.error.invalid_value");
}

QString JsonDecodingError::description() const
{
    // The key's text reads as a sentence; the path and detail are technical and stay untranslated
    // so a log line points at the exact member.
    QString text = L10n::text(localizationKey());
    if (!m_path.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(m_path);
    if (!m_detail.isEmpty())
        text += QStringLiteral(": ") + m_detail;
    return text;
}
