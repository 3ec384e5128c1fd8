/*
 * Turns a store failure into text for the user. The case picks a localization key, and its
 * translation, or a built-in English sentence when none is loaded, becomes the pattern that
 * receives the stored detail. Both switches work from the same case, so a new case needs a branch
 * in each.
 */
#include "Infrastructure/Persistence/ObjectStoreError.h"

#include "Domain/Support/Localization.h"

ObjectStoreError::ObjectStoreError(Case errorCase, QString detail)
    : m_case(errorCase)
    , m_detail(std::move(detail))
{
}

QString ObjectStoreError::localizationKey() const
{
    switch (m_case) {
    case Case::openFailed:
        return QStringLiteral("store.error.open_failed");
    case Case::migrationFailed:
        return QStringLiteral("store.error.migration_failed");
    case Case::newerSchema:
        return QStringLiteral("store.error.newer_schema");
    case Case::fetchFailed:
        return QStringLiteral("store.error.fetch_failed");
    case Case::saveFailed:
        return QStringLiteral("store.error.save_failed");
    case Case::changeRejected:
        return QStringLiteral("store.error.change_rejected");
    case Case::damaged:
        return QStringLiteral("store.error.damaged");
    }
    // Reached only for a value outside the enum, since each case above returns.
    return {};
}

QString ObjectStoreError::description() const
{
    QString pattern = L10n::text(localizationKey());
    // Getting the key itself back is taken to mean that nothing was translated, so the user does
    // not read a bare key.
    if (pattern == localizationKey()) {
        // No translation loaded: the English text.
        switch (m_case) {
        case Case::openFailed:
            pattern = QStringLiteral("The data store could not be opened (%@).");
            break;
        case Case::migrationFailed:
            pattern = QStringLiteral("The data store could not be upgraded (%@).");
            break;
        case Case::newerSchema:
            pattern = QStringLiteral("The data store was written by a newer version of the app "
                                     "(%@).");
            break;
        case Case::fetchFailed:
            pattern = QStringLiteral("The data store could not be read (%@).");
            break;
        case Case::saveFailed:
            pattern = QStringLiteral("The changes could not be saved (%@).");
            break;
        case Case::changeRejected:
            pattern = QStringLiteral("A change was rejected and undone (%@).");
            break;
        case Case::damaged:
            pattern = QStringLiteral("The data store is damaged (%@).");
            break;
        }
    }
    // The detail goes in last, for translated and English patterns alike: damaged with the detail
    // "bad header" reads "The data store is damaged (bad header)." in English.
    return L10n::fillPlaceholders(pattern, {m_detail});
}
