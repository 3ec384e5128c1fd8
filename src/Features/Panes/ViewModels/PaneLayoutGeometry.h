#pragma once

#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/PanelID.h"
#include "Features/Panes/ViewModels/PaneDividerCursor.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

// One panel slot of a split layout and where it lies.
struct PaneCellGeometry {
    PanelID panel;
    QRect frame;

    bool operator==(const PaneCellGeometry&) const = default;
};

// One divider of a split layout: its 1-point hairline and 10-point hit strip centred on the
// boundary, and how a drag turns into the ratio stored under `ratioKey`.
struct PaneDividerGeometry {
    PaneDividerCursor::Axis axis = PaneDividerCursor::Axis::vertical;
    // Names the strip to the layout's cursor record.
    int hoverHandle = 0;
    QString ratioKey;
    QRectF hairline;
    QRectF hitStrip;
    // The divisor of a drag: the layout's width for a vertical divider, its height otherwise.
    double extent = 0;
    // The clamped ratio this layout pass shows; a drag starts from it.
    double shownRatio = 0;
    // A dragged ratio is snapped, then clamped to [lo, hi].
    double lo = 0;
    double hi = 1;

    // The ratio to store for a drag that began at `start` and has moved `translation` points
    // along the axis, or nothing while the extent is not positive.
    std::optional<double> draggedRatio(double start, double translation) const;
};

// Cells first, then the dividers in stacking order (a later one lies above an earlier one).
struct PaneLayoutGeometry {
    QList<PaneCellGeometry> cells;
    QList<PaneDividerGeometry> dividers;
};

// The geometry of each split layout for a size, with the stored ratios read through `ratio`
// (key → stored number, or nothing when unset).
namespace PaneLayouts {

using RatioReader = std::function<std::optional<double>(const QString& key)>;

PaneLayoutGeometry dual(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry dualVertical(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry tripleHorizontal(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry tripleVertical(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry leftOneRightTwo(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry leftTwoRightOne(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry topOneBottomTwo(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry topTwoBottomOne(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry quad(QSizeF size, const RatioReader& ratio);
PaneLayoutGeometry sixPanel(QSizeF size, const RatioReader& ratio);

using Layout = PaneLayoutGeometry (*)(QSizeF, const RatioReader&);
// The layout of a pane mode; `single` is the left panel alone, without dividers.
Layout forMode(PaneStartupMode mode);

} // namespace PaneLayouts
