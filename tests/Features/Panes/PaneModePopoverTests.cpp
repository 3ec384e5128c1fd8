#include "Features/Panes/Views/PaneModePopover.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

TEST(PaneModePopover, MarksTheCurrentLayoutHighlightsAndReportsClicks)
{
    QList<PaneStartupMode> chosen;
    PaneModePopover popover(PaneStartupMode::quad,
                            [&](PaneStartupMode mode) { chosen.append(mode); }, {});
    popover.show();
    int checks = 0;
    for (QLabel* label : popover.findChildren<QLabel*>())
        checks += label->text() == QStringLiteral("✓");
    EXPECT_EQ(checks, 1);

    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(popover.row(PaneStartupMode::dual), &enter);
    QApplication::sendEvent(popover.row(PaneStartupMode::single), &enter);
    QApplication::sendEvent(popover.row(PaneStartupMode::dual), &leave); // arrives late
    EXPECT_EQ(popover.hovered(), PaneStartupMode::single);

    QTest::mouseClick(popover.row(PaneStartupMode::quad), Qt::LeftButton);
    EXPECT_EQ(chosen, QList<PaneStartupMode>({PaneStartupMode::quad}));
    EXPECT_FALSE(PaneModePopover::defaultShortcutText(PaneStartupMode::sixPanel).isEmpty());
}
