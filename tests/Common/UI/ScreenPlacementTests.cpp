#include "Common/UI/ScreenPlacement.h"

#include <QMargins>

#include <gtest/gtest.h>

namespace {

const QRect screen(0, 0, 1600, 1000);
const QRect button(1300, 40, 30, 24); // bottom at y 63

} // namespace

TEST(ScreenPlacement, APopupOpensBelowItsButtonInsideTheScreen)
{
    struct Case {
        const char* what;
        QPoint wanted;
        QSize size;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"room below", {1300, 64}, {250, 300}, button, {1300, 64}},
        {"past the right edge: moved left", {1450, 64}, {250, 300}, button, {1350, 64}},
        {"past the bottom: above the button", {100, 900}, {250, 300}, {100, 876, 30, 24},
         {100, 576}},
        {"no room above either: as low as fits", {100, 300}, {250, 900}, {100, 276, 30, 24},
         {100, 100}},
        {"no anchor: as low as fits", {100, 900}, {250, 300}, {}, {100, 700}},
        {"wider than the screen: from its left edge", {400, 64}, {1800, 300}, button, {0, 64}},
        {"left of the screen: moved in", {-40, 64}, {250, 300}, button, {0, 64}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPlacement::popupOrigin(c.wanted, c.size, c.anchor, screen), c.expected)
            << c.what;
}

TEST(ScreenPlacement, AWindowAndItsFrameFitTheAvailableArea)
{
    const QRect available(0, 30, 1600, 970); // a panel of 30 at the top
    const QMargins frame(2, 24, 2, 2);
    struct Case {
        const char* what;
        QRect wanted;
        QRect expected;
    } cases[] = {
        {"inside already", {500, 200, 600, 560}, {500, 200, 600, 560}},
        {"below the bottom: moved up", {500, 600, 600, 560}, {500, 438, 600, 560}},
        {"under the panel: moved down", {500, 10, 600, 560}, {500, 54, 600, 560}},
        {"taller than the screen: shrunk", {500, 0, 600, 1200}, {500, 54, 600, 944}},
        {"past the right edge", {1200, 200, 600, 560}, {998, 200, 600, 560}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPlacement::fittedWindow(c.wanted, frame, available), c.expected)
            << c.what;
}
