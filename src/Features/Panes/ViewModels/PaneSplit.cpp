/*
 * Holds the shared steps between a ratio and a position: snapping, clamping and rounding.
 */
#include "Features/Panes/ViewModels/PaneSplit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace PaneSplit {

double snappedRatio(double ratio, double total, double threshold)
{
    if (!(total > 0))
        return ratio;
    static constexpr std::array<double, 3> snapPoints{1.0 / 3.0, 0.5, 2.0 / 3.0};
    for (double point : snapPoints) {
        if (std::abs(ratio * total - total * point) <= threshold)
            return point;
    }
    return ratio;
}

double clampRatio(double ratio, double lo, double hi)
{
    // The upper limit is applied last and wins if the limits cross: 0.5 with limits 0.9 and 0.85
    // gives 0.85.
    return std::min(std::max(ratio, lo), hi);
}

double wholePoints(double value)
{
    return std::round(value);
}

} // namespace PaneSplit
