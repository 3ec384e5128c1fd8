/*
 * Sizes the active tab first, then caps the other tabs at an equal share of what is left. Width
 * that a short tab does not use is not handed on to the others.
 */
#include "Features/Tabs/ViewModels/TabBarLayout.h"

#include <algorithm>

namespace TabBarLayout {

QList<double> widths(const QList<double>& natural, qsizetype activeIndex, double available)
{
    constexpr double rowInset = 8, gap = 1, activeMinimum = 200, shareFloor = 50;
    const qsizetype n = natural.size();
    if (n == 0)
        return {};
    const double content = std::max(available - rowInset - double(n - 1) * gap, 0.0);
    const qsizetype k = activeIndex <= 0 ? 0 : std::min(activeIndex, n - 1);
    if (n == 1) {
        const double wanted = std::max(activeMinimum, natural.first());
        return {content > 0 ? std::min(content, wanted) : wanted};
    }
    const double active = std::min(available * 0.5, std::max(activeMinimum, natural.at(k)));
    // With 500 points, naturals 100, 300 and 120 and the second active, content is 490, active 250
    // and share 120: the result is 100, 250, 120. The floor of 50 can push the sum past the row.
    const double share = std::max((content - active) / double(n - 1), shareFloor);
    QList<double> result;
    result.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        result.append(i == k ? active : std::min(share, natural.at(i)));
    return result;
}

} // namespace TabBarLayout
