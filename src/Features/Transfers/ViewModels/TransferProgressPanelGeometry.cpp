/*
 * Computes the panel's position and height as plain functions of their arguments, with nothing
 * remembered between calls.
 */
#include "Features/Transfers/ViewModels/TransferProgressPanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace TransferProgressPanelGeometry {

std::optional<QPoint> topRightOrigin(const std::optional<QRect>& available, QSize size)
{
    if (!available)
        return std::nullopt;
    // For an area at 0,0 of 1920 × 1080 and a panel 380 wide, x is 1520 and y is 20.
    return QPoint(available->x() + available->width() - size.width() - 20, available->y() + 20);
}

int heightLimit(const std::optional<QRect>& available)
{
    return available ? available->height() - 80 : 820;
}

int wantedHeight(int fittingHeight, int limit)
{
    // The limit is applied last, so it wins even when it is below the minimum height.
    return std::min(std::max(fittingHeight, minimumHeight), limit);
}

std::optional<QRect> refitted(const QRect& current, double wanted)
{
    if (std::abs(current.height() - wanted) <= 0.5)
        return std::nullopt;
    return QRect(current.x(), current.y(), width, int(std::lround(wanted)));
}

} // namespace TransferProgressPanelGeometry
