#pragma once

#include <QList>

// How wide a panel's tab chips are drawn: the active chip gets at least 200 points (with two or
// more tabs never more than half the row), the others share the rest, none wider than its
// natural width.
namespace TabBarLayout {

// One width per entry of `natural`, in tab order. An index before the first tab selects the
// first, one past the end the last. Nothing is rounded.
QList<double> widths(const QList<double>& natural, qsizetype activeIndex, double available);

} // namespace TabBarLayout
