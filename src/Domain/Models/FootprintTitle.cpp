#include "Domain/Models/FootprintTitle.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

QString makeFootprintTitle(FootprintKind kind, const QStringList& names)
{
    // A name as the list shows it: one that is not text escaped.
    const QString object =
        names.size() == 1
            ? QLatin1Char('\'') + FileNameBytes::displayed(names.first()) + QLatin1Char('\'')
            : L10n::format(QStringLiteral("footprints.count %lld"), {L10n::count(names.size())});
    return L10n::text(verbKey(kind)) + QStringLiteral(": ") + object;
}
