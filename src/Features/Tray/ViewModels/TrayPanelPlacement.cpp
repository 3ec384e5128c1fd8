/*
 * Works out the panel's size and corner from plain rectangles; the caller supplies the screens.
 * origin() starts from the spot centred below the icon and then corrects x and y separately.
 */
#include "Features/Tray/ViewModels/TrayPanelPlacement.h"

#include <algorithm>

namespace TrayPanelPlacement {

QSize panelSize(const QSize& fitting)
{
    if (fitting.width() > 0 && fitting.height() > 0)
        return fitting;
    return {320, 200};
}

QPoint origin(const QRect& icon, const QSize& panel, const QList<Screen>& screens,
              const std::optional<Screen>& primary)
{
    constexpr int gap = 4;
    int x = icon.x() + icon.width() / 2 - panel.width() / 2;
    int y = icon.y() + icon.height() + gap;

    std::optional<Screen> screen;
    for (const Screen& candidate : screens) {
        if (candidate.frame.contains(icon.topLeft())) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = primary;
    if (!screen)
        return {x, y};

    const QRect& available = screen->available;
    // With 1920 available from 0 and a panel 320 wide, an x of 1750 becomes 1920 - 320 - 4 = 1596.
    x = std::min(std::max(x, available.x() + gap),
                 available.x() + available.width() - panel.width() - gap);
    // Compares centres within the full frame, so space reserved by bars does not shift the
    // dividing line.
    if (icon.center().y() > screen->frame.center().y())
        y = icon.y() - panel.height() - gap;
    return {x, y};
}

} // namespace TrayPanelPlacement
