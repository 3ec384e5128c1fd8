#include "Domain/Models/FootprintTitle.h"

#include "Domain/Support/Localization.h"

QString makeFootprintTitle(FootprintKind kind, const QStringList& names)
{
    const QString object = names.size() == 1 ? QLatin1Char('\'') + names.first() + QLatin1Char('\'')
                                             : L10n::format(QStringLiteral("footprints.count %lld"),
                                                            {L10n::count(names.size())});
    return L10n::text(verbKey(kind)) + QStringLiteral(": ") + object;
}
