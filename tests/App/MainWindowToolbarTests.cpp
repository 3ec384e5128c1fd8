#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "App/MainWindowWorkspaces.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Panes/Views/PaneModeIcon.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MainWindowToolbarTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
    }

    // Whether the toolbar's layout button shows `mode`.
    bool buttonShows(PaneStartupMode mode) const
    {
        const QToolBar* bar = window->toolbar().toolBar();
        const QIcon expected = PaneModeIcon::icon(mode, bar->palette().color(QPalette::ButtonText),
                                                  bar->devicePixelRatioF());
        return window->toolbar().paneButton()->icon().pixmap(18, 14).toImage()
               == expected.pixmap(18, 14).toImage();
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowToolbarTest, LayoutButtonFollowsEveryWayTheLayoutChanges)
{
    window->setPaneMode(PaneStartupMode::single);
    const QUuid defaultID = workspaces->activeWorkspaceID();
    ASSERT_TRUE(buttonShows(PaneStartupMode::single));

    // The layout keys go straight to the window, not through the toolbar.
    window->router().handleShortcut(ShortcutAction::layoutQuad);
    ASSERT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_TRUE(buttonShows(PaneStartupMode::quad));

    window->workspaceCommands().createWorkspace(QStringLiteral("Work"));
    window->setPaneMode(PaneStartupMode::dual);
    EXPECT_TRUE(buttonShows(PaneStartupMode::dual));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                             QVariant::fromValue(defaultID));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_TRUE(buttonShows(PaneStartupMode::quad));
}
