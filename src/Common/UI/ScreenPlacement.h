#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where popovers and windows open so that they lie inside the screen they open on, as Qt places
// its own menus. The rules are pure functions of rectangles; the widget calls use the screen
// that holds the anchor (or the window asked from) and its available geometry (without panels).
// Main thread for the widget calls.
namespace ScreenPlacement {

// The top-left for a popup of `size` that would open at `wanted` (usually the bottom-left of the
// button `anchor`): moved left to end inside `available`; when it would run off the bottom it
// opens above the anchor instead, or as low as fits when neither way fits; never left of or
// above `available`.
QPoint popupOrigin(QPoint wanted, QSize size, const QRect& anchor, const QRect& available);

// A window's frame (its content plus the window manager's `margins`) at `frame`, shrunk to the
// available area and moved inside it; the content's rectangle is returned.
QRect fittedWindow(const QRect& frame, const QMargins& margins, const QRect& available);

// Sizes `popup` to its contents and shows it at the global point `wanted`, inside the screen
// there; with `anchor` (the button it belongs to) it opens above that when it cannot open below.
// A frame the platform adds on showing is made up for.
void showPopup(QWidget& popup, QPoint wanted, const QWidget* anchor = nullptr);
// The same below the bottom-left corner of `anchor`.
void showPopupBelow(QWidget& popup, const QWidget& anchor);

// Before the first show of a top-level `window` that opens at a size of its own: no larger, its
// minimum size included, than the screen it opens on leaves for it and a window manager's frame
// (a screen of 800 × 500 points at a scale factor of 2 is smaller than a window's usual size),
// centred on it. The frame, unknown before the window manager has framed the window, is given
// room for a title bar and borders larger than most.
void fitIntoScreen(QWidget& window);

// Before the first show of the top-level `window`: centred over `over`'s window (else over the
// active window, else on the primary screen), inside that window's screen, and no larger.
void placeWindowOver(QWidget& window, const QWidget* over);

} // namespace ScreenPlacement
