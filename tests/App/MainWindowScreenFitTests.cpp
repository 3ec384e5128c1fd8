#include "App/MainWindow.h"
#include "Features/Panes/Views/PaneModePopover.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Workspaces/Views/WorkspaceDeckPopover.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

std::string screenFitRect(const QRect& rect)
{
    return QStringLiteral("%1,%2 %3×%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// The real window, made wider than the test screen as a user may make it on a small one: its
// toolbar's last buttons lie near or past the screen's right edge.
class MainWindowScreenFitTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 760);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        available = window->screen()->availableGeometry();
    }

    void TearDown() override
    {
        if (SettingsView* settings = SettingsView::current())
            settings->close();
        window.reset();
    }

    // The popup a toolbar button opens, once shown.
    template <typename Popup> Popup* openFrom(const char* button)
    {
        auto* shown = window->findChild<QToolButton*>(QString::fromLatin1(button));
        if (!shown)
            return nullptr;
        QTest::mouseClick(shown, Qt::LeftButton);
        Popup* popup = nullptr;
        const bool opened = QTest::qWaitFor([&] {
            popup = window->findChild<Popup*>();
            return popup && popup->isVisible();
        });
        return opened ? popup : nullptr;
    }

    std::unique_ptr<MainWindow> window;
    QRect available;
};

} // namespace

// A screen smaller than the window's usual 1200 × 760 (this test's 800 × 600, or a laptop's at
// a scale factor of 2): the first window opens inside it, and can be made no larger than it.
TEST_F(MainWindowScreenFitTest, TheFirstWindowOpensInsideASmallScreen)
{
    ASSERT_LT(available.width(), 1200) << "the test needs a screen smaller than the window";
    MainWindow first(MainWindow::Services{*store, *workspaces, center, *defaults});
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    EXPECT_TRUE(available.contains(first.frameGeometry()))
        << screenFitRect(first.frameGeometry()) << " in " << screenFitRect(available);
    EXPECT_LE(first.minimumSize().width(), available.width());
    EXPECT_LE(first.minimumSize().height(), available.height());
}

TEST_F(MainWindowScreenFitTest, TheToolbarsPopupsOpenInsideTheScreen)
{
    ASSERT_GT(window->frameGeometry().right(), available.right()) << "the window fits the screen";
    auto* layouts = openFrom<PaneModePopover>("toolbar.toggle_panes");
    ASSERT_TRUE(layouts);
    EXPECT_TRUE(available.contains(layouts->frameGeometry())) << screenFitRect(layouts->frameGeometry());
    layouts->close();

    auto* workspaceList = openFrom<WorkspaceDeckPopover>("toolbar.workspaces");
    ASSERT_TRUE(workspaceList);
    EXPECT_TRUE(available.contains(workspaceList->frameGeometry()))
        << screenFitRect(workspaceList->frameGeometry());
    workspaceList->close();
}

// Settings opens over the window it was asked from, as near its centre as the screen allows.
TEST_F(MainWindowScreenFitTest, SettingsOpensOverTheWindowInsideTheScreen)
{
    window->resize(window->minimumSize());
    window->move(available.right() - window->width(), available.bottom() - window->height());
    QTest::qWait(50);
    QAction* item = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.settings"));
    ASSERT_TRUE(item);
    item->trigger();
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    const QRect shown = settings->frameGeometry();
    EXPECT_TRUE(available.contains(shown)) << screenFitRect(shown);
    // The nearest to the window's centre that a window of this size can be.
    const QPoint centre = window->frameGeometry().center();
    const QPoint nearest(
        std::clamp(centre.x(), available.left() + shown.width() / 2,
                   available.right() - shown.width() / 2),
        std::clamp(centre.y(), available.top() + shown.height() / 2,
                   available.bottom() - shown.height() / 2));
    EXPECT_LE((shown.center() - nearest).manhattanLength(), 2)
        << screenFitRect(shown) << " for the window at " << screenFitRect(window->frameGeometry());
}
