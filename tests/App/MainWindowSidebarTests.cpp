#include "App/MainWindow.h"
#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Support/AppStateTest.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowSidebarTest : public AppStateTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openAppState()); }

    std::unique_ptr<MainWindow> showWindow()
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static SidebarRow* row(MainWindow& window, const QString& name)
    {
        window.sidebar()->rebuildNow();
        return window.sidebar()->findChild<SidebarRow*>(name);
    }

    static CollapsibleSectionHeader* header(MainWindow& window, const char* section)
    {
        SidebarRow* found = row(window, QStringLiteral("header.") + QLatin1String(section));
        return found ? found->findChild<CollapsibleSectionHeader*>() : nullptr;
    }
};

} // namespace

// A rebuild (a mount, a save, a visit) replaces every row; the column must stay where the user
// scrolled it, or the next click lands on another row.
TEST_F(MainWindowSidebarTest, TheColumnKeepsItsPlaceWhenTheVolumesChange)
{
    auto window = showWindow();
    window->resize(900, 320);
    auto* scroll = window->sidebar()->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 40; })) << bar->maximum();
    bar->setValue(bar->maximum() - 10);
    const int scrolled = bar->value();

    const QFuture<void> refreshed = window->sidebar()->locations().refreshVolumes();
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed.isFinished(); }));
    window->sidebar()->rebuildNow();
    EXPECT_EQ(bar->value(), scrolled);
    // And once the new rows have been laid out.
    QTest::qWait(50);
    EXPECT_EQ(bar->value(), scrolled);
}

// Drives and the Trash live in Locations; a collapsed Locations must not look like a machine
// without them, now or after a restart.
TEST_F(MainWindowSidebarTest, ACollapsedSectionShowsItIsCollapsedAcrossRestarts)
{
    {
        auto window = showWindow();
        ASSERT_TRUE(row(*window, QStringLiteral("location:trash")));
        SidebarRow* locations = row(*window, QStringLiteral("header.locations"));
        ASSERT_TRUE(locations);
        QTest::mouseClick(locations, Qt::LeftButton, {}, locations->rect().center());
        EXPECT_FALSE(row(*window, QStringLiteral("location:trash")));
        CollapsibleSectionHeader* collapsed = header(*window, "locations");
        ASSERT_TRUE(collapsed);
        EXPECT_FALSE(collapsed->isHovering());
        EXPECT_EQ(collapsed->chevronSymbol(), QStringLiteral("chevron.right"));
        EXPECT_TRUE(collapsed->isChevronVisible());
        // An expanded section keeps its chevron for the pointer.
        CollapsibleSectionHeader* favourites = header(*window, "favorites");
        ASSERT_TRUE(favourites);
        EXPECT_FALSE(favourites->isChevronVisible());
    }
    auto again = showWindow();
    CollapsibleSectionHeader* collapsed = header(*again, "locations");
    ASSERT_TRUE(collapsed);
    EXPECT_TRUE(collapsed->isCollapsed());
    EXPECT_TRUE(collapsed->isChevronVisible());
    EXPECT_FALSE(row(*again, QStringLiteral("location:trash")));
}
