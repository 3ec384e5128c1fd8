#include "Features/Panes/Views/PaneDividerHandle.h"
#include "Features/Panes/Views/PaneSplitView.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(PaneSplitView, DraggingADividerWritesItsKeyAndRelaysTheCells)
{
    auto dir = TestSupport::makeScratchDir();
    UserDefaults defaults(dir->filePath(QStringLiteral("defaults.json")));
    QHash<PanelID, QWidget*> cells;
    PaneSplitView view(
        PaneLayouts::dual,
        [&](PanelID panel) {
            if (!cells.contains(panel))
                cells.insert(panel, new QWidget);
            return cells.value(panel);
        },
        defaults);
    view.resize(1200, 700);
    view.show();
    EXPECT_EQ(cells.value(PanelID::left)->geometry(), QRect(0, 0, 600, 700));

    PaneDividerHandle* handle = view.handles().first();
    EXPECT_EQ(handle->geometry(), QRect(595, 0, 10, 700));
    // The pointer moves in window coordinates while the strip follows the divider.
    const QPoint press = handle->mapTo(&view, QPoint(5, 300));
    auto at = [&](QPoint inView) { return handle->mapFrom(&view, inView); };
    QTest::mousePress(handle, Qt::LeftButton, {}, at(press));
    QTest::mouseMove(handle, at(press + QPoint(-195, 0)));
    EXPECT_EQ(defaults.number(QStringLiteral("dualSplitHRatio")), 1.0 / 3.0);
    EXPECT_EQ(cells.value(PanelID::left)->width(), 400);
    // Later moves still measure from where the drag began, although the strip has moved.
    QTest::mouseMove(handle, at(press + QPoint(-100, 0)));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at(press + QPoint(-100, 0)));
    EXPECT_NEAR(defaults.number(QStringLiteral("dualSplitHRatio")), 0.5 - 100.0 / 1200, 1e-9);

    // Another writer of the key re-lays the view at once.
    defaults.set(QStringLiteral("dualSplitHRatio"), 0.25);
    EXPECT_EQ(cells.value(PanelID::left)->width(), 300);
}
