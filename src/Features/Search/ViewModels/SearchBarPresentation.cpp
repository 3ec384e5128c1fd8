/*
 * Derives the search bar's invalid mark and hit count text from plain arguments, keeping no state.
 */
#include "Features/Search/ViewModels/SearchBarPresentation.h"

#include "Domain/Support/Localization.h"

bool SearchBarPresentation::showsInvalidMark(bool useRegex, bool engineRegexInvalid,
                                             const QString& query)
{
    return useRegex && engineRegexInvalid && !query.trimmed().isEmpty();
}

QString SearchBarPresentation::resultCountText(qsizetype held, qint64 total)
{
    // A total below `held` also gives the single number: 12 held of 10 reads "12".
    if (qint64(held) >= total)
        return L10n::format(QStringLiteral("%lld"), {L10n::count(held)});
    return L10n::format(QStringLiteral("%lld / %lld"),
                        {L10n::count(held), L10n::count(total)});
}
