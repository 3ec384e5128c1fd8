#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the floating progress panel stands and how tall it is: 380 points wide, opened 20
// points in from the top-right corner of the screen's available area, and fitted to its content
// under a fixed top edge. Pure.
namespace TransferProgressPanelGeometry {

inline constexpr int width = 380;
inline constexpr int initialHeight = 120;
inline constexpr int minimumHeight = 48;

// The top-left corner of a panel of `size` 20 points in from the top-right of `available`;
// nothing without a screen (the panel is then centred).
std::optional<QPoint> topRightOrigin(const std::optional<QRect>& available, QSize size);

// The tallest the panel may grow: the available height less 80, or 820 without a screen.
int heightLimit(const std::optional<QRect>& available);

// The content's fitting height, at least 48, at most `limit`.
int wantedHeight(int fittingHeight, int limit);

// The panel's new geometry for `wanted` height with its top edge and left edge kept, or nothing
// when the height would change by half a point or less.
std::optional<QRect> refitted(const QRect& current, double wanted);

} // namespace TransferProgressPanelGeometry
