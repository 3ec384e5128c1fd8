/*
 * Places popups and windows inside a screen's available area: a position is worked out from global
 * rectangles, then applied to the widget. A popup goes through popupOrigin twice, before and after
 * it is shown, because its geometry can change on showing. Windows go through fittedWindow, which
 * can also shrink them and treats the frame as margins around the content. An invalid area means
 * that no screen was found, and the wanted place is then kept.
 */
#include "Common/UI/ScreenPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect availableAt(QPoint point)
{
    // A point in a gap between monitors lies on no screen, so the primary one stands in.
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window manager's frame around a shown window; before a window is shown it has none yet, so
// the frame of a shown window stands in for it.
QMargins frameMargins(const QWidget* shown)
{
    if (!shown || !shown->isVisible())
        return {};
    const QRect frame = shown->frameGeometry();
    const QRect content = shown->geometry();
    return {content.left() - frame.left(), content.top() - frame.top(),
            frame.right() - content.right(), frame.bottom() - content.bottom()};
}

} // namespace

namespace ScreenPlacement {

QPoint popupOrigin(QPoint wanted, QSize size, const QRect& anchor, const QRect& available)
{
    if (!available.isValid())
        return wanted;
    // QRect::right() is the last column inside, hence the + 1: with columns 0 to 999 and a width
    // of 200, a wanted x of 900 becomes 800.
    int x = std::min(wanted.x(), available.right() + 1 - size.width());
    int y = wanted.y();
    if (y + size.height() > available.bottom() + 1) {
        const int lowest = available.bottom() + 1 - size.height();
        const int above = anchor.top() - size.height();
        // With rows 0 to 799, a height of 300 and a wanted y of 600, an anchor whose top is 570
        // gives 270; without an anchor the result is 500.
        y = anchor.isValid() && above >= available.top() ? above : lowest;
    }
    // These limits come last, so a popup larger than the area keeps its top-left corner in view.
    x = std::max(x, available.left());
    y = std::max(y, available.top());
    return {x, y};
}

QRect fittedWindow(const QRect& frame, const QMargins& margins, const QRect& available)
{
    if (!available.isValid())
        return frame;
    // Bounding the content to this room also keeps each clamp's upper limit from falling below its
    // lower one, which std::clamp requires. An area of 800 × 500 with margins 16, 48, 16, 16
    // leaves 768 × 436.
    const QSize room = available.size().shrunkBy(margins);
    const QSize size = frame.size().boundedTo(room);
    const QSize outer = size.grownBy(margins);
    const int x = std::clamp(frame.left() - margins.left(), available.left(),
                             available.right() + 1 - outer.width());
    const int y = std::clamp(frame.top() - margins.top(), available.top(),
                             available.bottom() + 1 - outer.height());
    return {QPoint(x + margins.left(), y + margins.top()), size};
}

void showPopup(QWidget& popup, QPoint wanted, const QWidget* anchor)
{
    const QRect global =
        anchor ? QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()) : QRect();
    const QRect available = availableAt(anchor ? global.center() : wanted);
    popup.adjustSize();
    popup.move(popupOrigin(wanted, popup.size(), global, available));
    popup.show();
    const QRect shown = popup.geometry();
    const QPoint fitted = popupOrigin(shown.topLeft(), shown.size(), global, available);
    if (fitted != shown.topLeft())
        popup.setGeometry(QRect(fitted, shown.size()));
}

void showPopupBelow(QWidget& popup, const QWidget& anchor)
{
    showPopup(popup, anchor.mapToGlobal(QPoint(0, anchor.height())), &anchor);
}

void placeWindowOver(QWidget& window, const QWidget* over)
{
    const QWidget* host = over ? over->window() : QApplication::activeWindow();
    const QRect hostFrame = host ? host->frameGeometry() : QRect();
    // Without a host, the screen holding the global point (0, 0) is taken.
    const QRect available = availableAt(host ? hostFrame.center() : QPoint());
    const QPoint centre = host ? hostFrame.center() : available.center();
    const QMargins margins = frameMargins(host);
    QRect wanted(QPoint(), window.size());
    wanted.moveCenter(centre);
    const QRect placed = fittedWindow(wanted, margins, available);
    window.resize(placed.size());
    // A top-level window's position is its frame's.
    window.move(placed.topLeft() - QPoint(margins.left(), margins.top()));
}

void fitIntoScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is not known before the window manager has framed the window: room is left for
    // a title bar and borders larger than most.
    const QMargins guessed(16, 48, 16, 16);
    const QSize room = available.size().shrunkBy(guessed);
    // The minimum is lowered first, because resize() does not go below it.
    window.setMinimumSize(window.minimumSize().boundedTo(room));
    QRect wanted(QPoint(), window.size());
    wanted.moveCenter(available.center());
    const QRect placed = fittedWindow(wanted, guessed, available);
    window.resize(placed.size());
    window.move(placed.topLeft() - QPoint(guessed.left(), guessed.top()));
}

} // namespace ScreenPlacement
