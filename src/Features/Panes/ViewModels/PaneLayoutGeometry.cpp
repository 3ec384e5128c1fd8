/*
 * Turns a size and the stored ratios into the cells and dividers of each layout. A ratio is read
 * or defaulted, clamped, multiplied by the width or height and rounded to whole points; cells and
 * dividers are then built from the same boundary, so they meet. Layouts cut along one axis go
 * through strip, while the others place their cells by hand. A drag runs the other way:
 * draggedRatio turns points back into a ratio, using the extent and limits recorded in the
 * divider. The layout functions share one signature so that forMode can return them as plain
 * function pointers.
 */
#include "Features/Panes/ViewModels/PaneLayoutGeometry.h"

#include "Features/Panes/ViewModels/PaneSplit.h"

#include <algorithm>

namespace {

using Axis = PaneDividerCursor::Axis;
// Measured in points, so the snapping range in ratios shrinks as the layout grows: around one half
// it is about 0.45 to 0.55 for an extent of 200, but 0.49 to 0.51 for 1000.
constexpr double snapThreshold = 10;
constexpr double third = 1.0 / 3.0;
constexpr double twoThirds = 2.0 / 3.0;

// The limits apply to the fallback as well as to a stored number. Only the result is limited and
// nothing is written back: a stored 0.95 with limits 0.15 and 0.85 is shown as 0.85.
double shown(const PaneLayouts::RatioReader& ratio, const char* key, double fallback, double lo,
             double hi)
{
    return PaneSplit::clampRatio(ratio(QString::fromLatin1(key)).value_or(fallback), lo, hi);
}

// Lets callers pass differences such as W - L unchecked, because a negative length becomes 0.
// Fractions are cut off, not rounded: with a width of 800.5 and a boundary at 400, the right cell
// is 400 wide.
QRect cell(double x, double y, double width, double height)
{
    return QRect(int(x), int(y), int(std::max(width, 0.0)), int(std::max(height, 0.0)));
}

// A divider at `boundary` along its axis, spanning [spanStart, spanStart + spanLength] across.
PaneDividerGeometry divider(Axis axis, int handle, const char* key, double boundary,
                            double spanStart, double spanLength, double extent, double shownRatio,
                            double lo, double hi)
{
    PaneDividerGeometry geometry;
    geometry.axis = axis;
    geometry.hoverHandle = handle;
    geometry.ratioKey = QString::fromLatin1(key);
    // The axis is the direction of the line itself, so a vertical divider sits at an x position
    // and spans a height.
    if (axis == Axis::vertical) {
        geometry.hairline = QRectF(boundary - 0.5, spanStart, 1, spanLength);
        geometry.hitStrip = QRectF(boundary - 5, spanStart, 10, spanLength);
    } else {
        geometry.hairline = QRectF(spanStart, boundary - 0.5, spanLength, 1);
        geometry.hitStrip = QRectF(spanStart, boundary - 5, spanLength, 10);
    }
    geometry.extent = extent;
    geometry.shownRatio = shownRatio;
    geometry.lo = lo;
    geometry.hi = hi;
    return geometry;
}

// Gives 0 for vertical and 1 for horizontal. Both dividers of a three-cell strip therefore report
// under one handle, and the cursor record sees them as one.
int axisHandle(Axis axis)
{
    return int(axis);
}

// Two or three cells along one axis, with their dividers between them.
PaneLayoutGeometry strip(QSizeF size, Axis axis, const QList<PanelID>& panels,
                         const QList<const char*>& keys, const QList<double>& ratios, double lo,
                         double hi)
{
    const double W = size.width(), H = size.height();
    const double extent = axis == Axis::vertical ? W : H;
    const double across = axis == Axis::vertical ? H : W;
    QList<double> boundaries;
    for (double r : ratios)
        boundaries.append(PaneSplit::wholePoints(extent * r));
    PaneLayoutGeometry geometry;
    double previous = 0;
    // The last panel has no boundary and ends at the extent, so keys and ratios must hold one
    // entry fewer than panels. A width of 1000 with ratios 1/3 and 2/3 gives boundaries 333 and
    // 667 and cells 333, 334 and 333 wide.
    for (qsizetype i = 0; i < panels.size(); ++i) {
        const double end = i < boundaries.size() ? boundaries.at(i) : extent;
        const double length = std::max(end - previous, 0.0);
        geometry.cells.append({panels.at(i), axis == Axis::vertical
                                                 ? cell(previous, 0, length, H)
                                                 : cell(0, previous, W, length)});
        previous = end;
    }
    // With ratios 1/3 and 2/3 and limits 0.15 and 0.85, the first divider can be dragged from 0.15
    // to about 0.587 and the second from about 0.413 to 0.85.
    for (qsizetype i = 0; i < boundaries.size(); ++i) {
        // Each divider stops short of its neighbours' shown positions by 0.08 of the extent.
        const double dragLo = i == 0 ? lo : ratios.at(i - 1) + 0.08;
        const double dragHi = i + 1 < ratios.size() ? ratios.at(i + 1) - 0.08 : hi;
        geometry.dividers.append(divider(axis, axisHandle(axis), keys.at(i), boundaries.at(i), 0,
                                         across, extent, ratios.at(i), dragLo, dragHi));
    }
    return geometry;
}

// Display ratios of two dividers that keep 0.08 apart: the first within [lo, firstHi], the
// second within [first + 0.08, hi].
QList<double> twoRatios(const PaneLayouts::RatioReader& ratio, const char* key1, const char* key2,
                        double lo, double firstHi, double hi)
{
    // The first ratio is settled without regard to the second, so the second gives way when they
    // collide: stored values 0.7 and 0.6 are shown as 0.7 and 0.78. Callers must keep firstHi at
    // or below hi - 0.08, as 0.77 is for 0.85; otherwise the upper limit would win and the
    // dividers would come closer than 0.08.
    const double r1 = shown(ratio, key1, third, lo, firstHi);
    const double r2 =
        PaneSplit::clampRatio(ratio(QString::fromLatin1(key2)).value_or(twoThirds), r1 + 0.08, hi);
    return {r1, r2};
}

} // namespace

std::optional<double> PaneDividerGeometry::draggedRatio(double start, double translation) const
{
    // The negated test also refuses a NaN extent, which a plain comparison with zero would let
    // through to the division.
    if (!(extent > 0))
        return std::nullopt;
    // From 0.5 with an extent of 800, a move of 130 points proposes 0.6625. That is position 530,
    // within 10 points of 533.3, so the result snaps to 2/3.
    const double proposed = start + translation / extent;
    // Clamping comes last so that the limits beat a snap: with hi at 0.587, a ratio snapped to 2/3
    // still ends at 0.587.
    return PaneSplit::clampRatio(PaneSplit::snappedRatio(proposed, extent, snapThreshold), lo, hi);
}

namespace PaneLayouts {

PaneLayoutGeometry dual(QSizeF size, const RatioReader& ratio)
{
    return strip(size, Axis::vertical, {PanelID::left, PanelID::right}, {"dualSplitHRatio"},
                 {shown(ratio, "dualSplitHRatio", 0.5, 0.15, 0.85)}, 0.15, 0.85);
}

PaneLayoutGeometry dualVertical(QSizeF size, const RatioReader& ratio)
{
    return strip(size, Axis::horizontal, {PanelID::left, PanelID::bottomLeft},
                 {"dualVerticalSplitVRatio"},
                 {shown(ratio, "dualVerticalSplitVRatio", 0.5, 0.15, 0.85)}, 0.15, 0.85);
}

// The rightmost column holds PanelID::bottomLeft: a panel's name tells which panel it is, not
// where this layout puts it.
PaneLayoutGeometry tripleHorizontal(QSizeF size, const RatioReader& ratio)
{
    return strip(size, Axis::vertical, {PanelID::left, PanelID::right, PanelID::bottomLeft},
                 {"tripleHorizontalSplitH1Ratio", "tripleHorizontalSplitH2Ratio"},
                 twoRatios(ratio, "tripleHorizontalSplitH1Ratio", "tripleHorizontalSplitH2Ratio",
                           0.15, 0.77, 0.85),
                 0.15, 0.85);
}

PaneLayoutGeometry tripleVertical(QSizeF size, const RatioReader& ratio)
{
    return strip(size, Axis::horizontal, {PanelID::left, PanelID::bottomLeft, PanelID::bottomRight},
                 {"tripleVerticalSplitV1Ratio", "tripleVerticalSplitV2Ratio"},
                 twoRatios(ratio, "tripleVerticalSplitV1Ratio", "tripleVerticalSplitV2Ratio", 0.15,
                           0.77, 0.85),
                 0.15, 0.85);
}

PaneLayoutGeometry leftOneRightTwo(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const double h = shown(ratio, "leftOneRightTwoHRatio", 0.5, 0.15, 0.85);
    const double v = shown(ratio, "leftOneRightTwoVRatio", 0.5, 0.15, 0.85);
    const double L = PaneSplit::wholePoints(W * h), T = PaneSplit::wholePoints(H * v);
    // This width also goes to the horizontal divider, which does not limit negative lengths as
    // cell does. Rounding alone can push L past W: a width of 0.6 at ratio 0.85 gives 0.51,
    // rounded to 1.
    const double R = std::max(W - L, 0.0);
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, L, H)},
                      {PanelID::right, cell(L, 0, R, T)},
                      {PanelID::bottomRight, cell(L, T, R, H - T)}};
    geometry.dividers = {divider(Axis::vertical, axisHandle(Axis::vertical),
                                 "leftOneRightTwoHRatio", L, 0, H, W, h, 0.15, 0.85),
                         divider(Axis::horizontal, axisHandle(Axis::horizontal),
                                 "leftOneRightTwoVRatio", T, L, R, H, v, 0.15, 0.85)};
    return geometry;
}

PaneLayoutGeometry leftTwoRightOne(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const double h = shown(ratio, "leftTwoRightOneHRatio", 0.5, 0.15, 0.85);
    const double v = shown(ratio, "leftTwoRightOneVRatio", 0.5, 0.15, 0.85);
    const double L = PaneSplit::wholePoints(W * h), T = PaneSplit::wholePoints(H * v);
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, L, T)},
                      {PanelID::bottomLeft, cell(0, T, L, H - T)},
                      {PanelID::right, cell(L, 0, W - L, H)}};
    // The horizontal divider covers only the left column, so its length follows the first ratio,
    // yet v remains a fraction of the full height. At 1000 by 600 with both ratios 0.5, it lies at
    // y 300 and runs from x 0 to 500.
    geometry.dividers = {divider(Axis::vertical, axisHandle(Axis::vertical),
                                 "leftTwoRightOneHRatio", L, 0, H, W, h, 0.15, 0.85),
                         divider(Axis::horizontal, axisHandle(Axis::horizontal),
                                 "leftTwoRightOneVRatio", T, 0, L, H, v, 0.15, 0.85)};
    return geometry;
}

PaneLayoutGeometry topOneBottomTwo(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const double v = shown(ratio, "topOneBottomTwoVRatio", 0.5, 0.15, 0.85);
    const double h = shown(ratio, "topOneBottomTwoHRatio", 0.5, 0.15, 0.85);
    const double T = PaneSplit::wholePoints(H * v), L = PaneSplit::wholePoints(W * h);
    // Kept from going negative because the vertical divider uses it as its span, as well as the
    // two lower cells.
    const double bottom = std::max(H - T, 0.0);
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, W, T)},
                      {PanelID::bottomLeft, cell(0, T, L, bottom)},
                      {PanelID::bottomRight, cell(L, T, W - L, bottom)}};
    // The vertical divider comes second so that it lies on top where the hit strips overlap. With
    // T at 300 the horizontal strip covers 295 to 305 and the vertical one starts at 300, so the
    // shared five points belong to the vertical one.
    geometry.dividers = {divider(Axis::horizontal, axisHandle(Axis::horizontal),
                                 "topOneBottomTwoVRatio", T, 0, W, H, v, 0.15, 0.85),
                         divider(Axis::vertical, axisHandle(Axis::vertical),
                                 "topOneBottomTwoHRatio", L, T, bottom, W, h, 0.15, 0.85)};
    return geometry;
}

PaneLayoutGeometry topTwoBottomOne(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const double v = shown(ratio, "topTwoBottomOneVRatio", 0.5, 0.15, 0.85);
    const double h = shown(ratio, "topTwoBottomOneHRatio", 0.5, 0.15, 0.85);
    const double T = PaneSplit::wholePoints(H * v), L = PaneSplit::wholePoints(W * h);
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, L, T)},
                      {PanelID::right, cell(L, 0, W - L, T)},
                      {PanelID::bottomLeft, cell(0, T, W, H - T)}};
    // Here the vertical divider ends at T, so it overlaps the upper half of the horizontal hit
    // strip, and again it is listed last to lie above it.
    geometry.dividers = {divider(Axis::horizontal, axisHandle(Axis::horizontal),
                                 "topTwoBottomOneVRatio", T, 0, W, H, v, 0.15, 0.85),
                         divider(Axis::vertical, axisHandle(Axis::vertical),
                                 "topTwoBottomOneHRatio", L, 0, T, W, h, 0.15, 0.85)};
    return geometry;
}

PaneLayoutGeometry quad(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const double h = shown(ratio, "quadSplitHRatio", 0.5, 0.15, 0.85);
    const double v = shown(ratio, "quadSplitVRatio", 0.5, 0.15, 0.85);
    const double L = PaneSplit::wholePoints(W * h), T = PaneSplit::wholePoints(H * v);
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, L, T)},
                      {PanelID::right, cell(L, 0, W - L, T)},
                      {PanelID::bottomLeft, cell(0, T, L, H - T)},
                      {PanelID::bottomRight, cell(L, T, W - L, H - T)}};
    // Both dividers cross the whole area, and the vertical one wins at the crossing because it is
    // last. The handles equal those of axisHandle, 1 for horizontal and 0 for vertical.
    geometry.dividers = {divider(Axis::horizontal, 1, "quadSplitVRatio", T, 0, W, H, v, 0.15, 0.85),
                         divider(Axis::vertical, 0, "quadSplitHRatio", L, 0, H, W, h, 0.15, 0.85)};
    return geometry;
}

PaneLayoutGeometry sixPanel(QSizeF size, const RatioReader& ratio)
{
    const double W = size.width(), H = size.height();
    const QList<double> columns =
        twoRatios(ratio, "sixSplitH1Ratio", "sixSplitH2Ratio", 0.12, 0.8, 0.88);
    const double h1 = columns.at(0), h2 = columns.at(1);
    const double v = shown(ratio, "sixSplitVRatio", 0.5, 0.12, 0.88);
    // At 1200 by 800 without stored ratios, X1 is 400, X2 is 800 and T is 400, which makes six
    // cells of 400 by 400.
    const double X1 = PaneSplit::wholePoints(W * h1), X2 = PaneSplit::wholePoints(W * h2);
    const double T = PaneSplit::wholePoints(H * v);
    // The second ratio is held above the first, so for a non-negative width the middle column
    // cannot be negative. The other two can fall just below zero through rounding, and cell turns
    // that into 0.
    const double middle = X2 - X1, right = W - X2, bottom = H - T;
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, X1, T)},
                      {PanelID::topMiddle, cell(X1, 0, middle, T)},
                      {PanelID::right, cell(X2, 0, right, T)},
                      {PanelID::bottomLeft, cell(0, T, X1, bottom)},
                      {PanelID::bottomMiddle, cell(X1, T, middle, bottom)},
                      {PanelID::bottomRight, cell(X2, T, right, bottom)}};
    // Each divider has its own handle, so a late leave of one column divider cannot pop the cursor
    // pushed for the other. The column limits depend on the other column's shown ratio, as in
    // strip.
    geometry.dividers = {
        divider(Axis::horizontal, 2, "sixSplitVRatio", T, 0, W, H, v, 0.12, 0.88),
        divider(Axis::vertical, 0, "sixSplitH1Ratio", X1, 0, H, W, h1, 0.12, h2 - 0.08),
        divider(Axis::vertical, 1, "sixSplitH2Ratio", X2, 0, H, W, h2, h1 + 0.08, 0.88)};
    return geometry;
}

namespace {

// Takes the reader only to match the Layout signature; there is no divider and so no ratio to
// read.
PaneLayoutGeometry single(QSizeF size, const RatioReader&)
{
    PaneLayoutGeometry geometry;
    geometry.cells = {{PanelID::left, cell(0, 0, size.width(), size.height())}};
    return geometry;
}

} // namespace

Layout forMode(PaneStartupMode mode)
{
    switch (mode) {
    case PaneStartupMode::single:
        return single;
    case PaneStartupMode::dual:
        return dual;
    case PaneStartupMode::tripleHorizontal:
        return tripleHorizontal;
    case PaneStartupMode::dualVertical:
        return dualVertical;
    case PaneStartupMode::tripleVertical:
        return tripleVertical;
    case PaneStartupMode::leftOneRightTwo:
        return leftOneRightTwo;
    case PaneStartupMode::leftTwoRightOne:
        return leftTwoRightOne;
    case PaneStartupMode::topOneBottomTwo:
        return topOneBottomTwo;
    case PaneStartupMode::topTwoBottomOne:
        return topTwoBottomOne;
    case PaneStartupMode::quad:
        return quad;
    case PaneStartupMode::sixPanel:
        return sixPanel;
    }
    // Reached only by a value outside the cases above, such as one cast from an integer; it falls
    // back to the left panel alone.
    return single;
}

} // namespace PaneLayouts
