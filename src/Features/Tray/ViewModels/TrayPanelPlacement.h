#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the tray's panel opens: centred under the tray icon, 4 pixels away, kept 4
// pixels inside the screen's available width (the right bound wins when both cannot hold). A tray
// in the lower half of its screen (a bottom panel) opens the panel above the icon instead, so it
// does not fall off the screen. Screen coordinates, y growing downwards. Pure.
namespace TrayPanelPlacement {

struct Screen {
    QRect frame;
    QRect available;
};

// The panel's size: `fitting` when both sides are positive, else 320 × 200.
QSize panelSize(const QSize& fitting);

// The panel's top-left corner for an icon at `icon`. The screen is the first of `screens` whose
// frame holds the icon's top-left corner, else `primary`; with neither nothing is clamped.
QPoint origin(const QRect& icon, const QSize& panel, const QList<Screen>& screens,
              const std::optional<Screen>& primary);

} // namespace TrayPanelPlacement
