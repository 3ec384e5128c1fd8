/*
 * Turns a bookmark failure into a localization key and a readable text, with the path added when
 * there is one.
 */
#include "Infrastructure/Platform/BookmarkError.h"

#include "Domain/Support/Localization.h"

BookmarkError::BookmarkError(Case errorCase, QString path)
    : m_case(errorCase)
    , m_path(std::move(path))
{
}

QString BookmarkError::localizationKey() const
{
    switch (m_case) {
    case Case::notLocalFile:
        return QStringLiteral("bookmark.error.not_local_file");
    case Case::itemNotFound:
        return QStringLiteral("bookmark.error.item_not_found");
    case Case::malformedData:
        return QStringLiteral("bookmark.error.malformed_data");
    case Case::scopeMissing:
        return QStringLiteral("bookmark.error.scope_missing");
    }
    // Reached only by a value outside the enum, as each case returns above.
    return {};
}

QString BookmarkError::description() const
{
    const QString text = L10n::text(localizationKey());
    // With the path "/a/b" the result is the localized text followed by " (/a/b)".
    return m_path.isEmpty() ? text : text + QStringLiteral(" (") + m_path + u')';
}
