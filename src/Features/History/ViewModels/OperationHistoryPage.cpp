/*
 * Cuts the journal down to the rows the list shows and decides what stands in them. `make` sizes
 * the page through `baseRowCount` and copies entries from the back of the list; the view then
 * passes each copy and the page's `top` to `marker`. Nothing is kept between calls, so a changed
 * journal or height needs a new page.
 */
#include "Features/History/ViewModels/OperationHistoryPage.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

OperationHistoryPage OperationHistoryPage::make(const QList<Footprint>& footprints,
                                                std::optional<QUuid> top, double height,
                                                int extraPages)
{
    const qsizetype count = qsizetype(baseRowCount(height)) + 20 * qsizetype(extraPages);
    OperationHistoryPage page;
    page.top = top;
    const qsizetype shownCount = std::min(count, footprints.size());
    page.shown.reserve(shownCount);
    // The index is signed: when every entry is shown, the loop ends by reaching -1.
    for (qsizetype i = footprints.size() - 1; i >= footprints.size() - shownCount; --i)
        page.shown << footprints.at(i);
    page.showsMore = shownCount < footprints.size();
    return page;
}

int OperationHistoryPage::baseRowCount(double height)
{
    // 200 points give (200 - 16) / 46 = 4 rows.
    return std::max(1, int(std::trunc((height - 16) / 46)));
}

OperationHistoryPage::Marker OperationHistoryPage::marker(const Footprint& footprint,
                                                          const std::optional<QUuid>& top)
{
    // Tested first, so an undone entry gets its badge even when it has no steps.
    if (footprint.undone)
        return Marker::undoneBadge;
    if (footprint.steps.isEmpty())
        return Marker::irreversibleBadge;
    if (top && footprint.id == *top)
        return Marker::undoButton;
    return Marker::none;
}

QString OperationHistoryPage::timeOfDay(const QDateTime& timestamp, const QLocale& locale)
{
    // Some locales' short style still carries seconds; the list shows minutes at most.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return locale.toString(timestamp.toLocalTime().time(), format.trimmed());
}
