/*
 * Drags the handle with simulated mouse events and checks that each width is worked out from the
 * press point and the width at that moment, then held within the limits.
 */
#include "Features/RightSidebar/Views/RightSidebarResizeHandle.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(RightSidebarResizeHandle, DragsFromTheStartWidthWithinTheLimits)
{
    double width = 280;
    RightSidebarResizeHandle handle({[&] { return width; }, [&](double w) { width = w; }}, 200,
                                    600);
    handle.resize(10, 400);
    handle.show();
    const QPoint start(5, 100);
    QTest::mousePress(&handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(&handle, start + QPoint(-50, 0));
    EXPECT_EQ(width, 330) << "left makes it wider";
    // 280 - 100 is 180, held at the lower limit of 200.
    QTest::mouseMove(&handle, start + QPoint(100, 0));
    EXPECT_EQ(width, 200);
    QTest::mouseMove(&handle, start + QPoint(150, 0));
    EXPECT_EQ(width, 200);
    // 280 - 60 is 220. Counting from the press point, not from where the limit was met, lets the
    // width follow at once.
    QTest::mouseMove(&handle, start + QPoint(60, 0));
    EXPECT_EQ(width, 220) << "back inside the range at once";
    QTest::mouseMove(&handle, start + QPoint(-500, 0));
    EXPECT_EQ(width, 600);
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, start + QPoint(-500, 0));

    // The next drag starts from the width then current.
    QTest::mousePress(&handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(&handle, start + QPoint(10, 0));
    // 600, where the first drag ended, less 10.
    EXPECT_EQ(width, 590);
    QTest::mouseRelease(&handle, Qt::LeftButton, {}, start + QPoint(10, 0));
}

} // namespace
