#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TrayPopupView.h"
#include "Features/Tray/Views/TraySection.h"
#include "Features/Tray/Views/TrayStatusBar.h"
#include "Features/Tray/Views/RemoteConnectionsMenuGroup.h"
#include "Features/Tray/Views/WorkspacesMenuGroup.h"
#include "TrayTestWorld.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Records the hand-over notifications posted while it lives.
struct Posted : QObject {
    Posted()
    {
        for (const QString& name : {NotificationName::tessaplumeWorkspaceSwitchTo,
                                    NotificationName::tessaplumeOpenRemoteConnection,
                                    NotificationName::tessaplumeOpenSettingsTab}) {
            NotificationCenter::defaultCenter().addObserver(
                name, this, [this](const Notification& note) { names.append(note.name); });
        }
    }
    QStringList names;
};

class TrayPopupTest : public ::testing::Test {
protected:
    void SetUp() override { URLActionHandler::shared().takePendingTrustedNavigations(); }
    void TearDown() override { SettingsTabState::setPendingTab(std::nullopt); }

    std::unique_ptr<TrayPopupView> makePopover()
    {
        return std::make_unique<TrayPopupView>(
            TrayPopupView::Services{world.context(),
                                         world.workspaces.get(),
                                         world.defaults,
                                         [this] { events.append("close"); },
                                         {},
                                         [this] { events.append("settings window"); }});
    }

    TrayTestWorld world;
    QStringList events;
};

} // namespace

TEST_F(TrayPopupTest, EmptyDeckShowsTheEmptyTextUnlessConnectionsAreListed)
{
    auto popover = makePopover();
    EXPECT_EQ(popover->width(), 280);
    EXPECT_FALSE(popover->workspacesGroup()->isHidden()); // the default workspace
    EXPECT_FALSE(popover->groupsDivider()->parentWidget()->isHidden());
    EXPECT_TRUE(popover->remoteGroup()->isHidden());
    EXPECT_FALSE(popover->emptyText()->isHidden());

    // Follows the store while open.
    world.addConnection("Server", 0);
    EXPECT_FALSE(popover->remoteGroup()->isHidden());
    EXPECT_TRUE(popover->emptyText()->isHidden());
    EXPECT_TRUE(popover->deckRows().isEmpty());

    world.defaults.set("menuBarShowRemoteConnections", false);
    world.defaults.set("menuBarShowWorkspaces", false);
    EXPECT_TRUE(popover->remoteGroup()->isHidden());
    EXPECT_TRUE(popover->workspacesGroup()->isHidden());
    EXPECT_TRUE(popover->groupsDivider()->parentWidget()->isHidden());
    EXPECT_FALSE(popover->emptyText()->isHidden());

    world.addItem("Projects", world.makeFolder("Projects"), 0);
    EXPECT_EQ(popover->deckRows().size(), 1);
    EXPECT_TRUE(popover->emptyText()->isHidden());
}

TEST_F(TrayPopupTest, GroupsStartClosedUnlessAlwaysOpen)
{
    world.addConnection("Server", 0);
    world.defaults.set("menuBarWorkspacesAlwaysExpanded", true);
    auto popover = makePopover();
    EXPECT_TRUE(popover->workspacesGroup()->section()->rowsShown());
    EXPECT_FALSE(popover->remoteGroup()->section()->rowsShown());
}

TEST_F(TrayPopupTest, LongDecksScrollAboveTheStatusBar)
{
    const QString folder = world.makeFolder("F");
    for (int i = 0; i < 40; ++i)
        world.addItem(QStringLiteral("Item %1").arg(i), folder, i);
    auto popover = makePopover();
    EXPECT_EQ(popover->deckRows().size(), 40);
    EXPECT_EQ(popover->scrollArea()->height(), TrayPopupView::maximumListHeight);
}

TEST_F(TrayPopupTest, FolderChoicesCloseAndNavigateAtOnce)
{
    const QString folder = world.makeFolder("Projects");
    world.addItem("Projects", folder, 0);
    QWidget mainWindow;
    mainWindow.setObjectName("main");
    auto popover = makePopover();

    click(popover->deckRows().first()->clickTarget());
    EXPECT_EQ(events, QStringList({"close"}));
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_EQ(URLActionHandler::shared().takePendingTrustedNavigations(),
              QList<TrustedNavigation>({{QUrl::fromLocalFile(folder), true}}));

    // A standard folder's button takes the same way; a missing folder only closes.
    click(popover->statusBar()->folderButtons().first()); // home
    EXPECT_EQ(events.size(), 2);
    const bool homeExists =
        QFileInfo(TrayFavorites::url(TrayFavorite::home).toLocalFile()).isDir();
    EXPECT_EQ(URLActionHandler::shared().takePendingTrustedNavigations().size(),
              homeExists ? 1 : 0);
}

TEST_F(TrayPopupTest, WorkspaceAndConnectionArePostedOneTurnAfterClosing)
{
    world.addConnection("Server", 0);
    world.defaults.set("menuBarWorkspacesAlwaysExpanded", true);
    world.defaults.set("menuBarRemoteConnectionsAlwaysExpanded", true);
    auto popover = makePopover();
    Posted posted;

    click(popover->workspacesGroup()->section()->rows().first());
    click(popover->remoteGroup()->section()->rows().first());
    EXPECT_EQ(events, QStringList({"close", "close"}));
    EXPECT_TRUE(posted.names.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(posted.names, QStringList({NotificationName::tessaplumeWorkspaceSwitchTo,
                                         NotificationName::tessaplumeOpenRemoteConnection}));
}

TEST_F(TrayPopupTest, GearOpensTheTraySettingsTabAfterClosing)
{
    auto popover = makePopover();
    Posted posted;
    click(popover->statusBar()->settingsButton());
    EXPECT_EQ(events, QStringList({"close"}));
    EXPECT_FALSE(SettingsTabState::pendingTab());
    QCoreApplication::processEvents();
    EXPECT_EQ(events, QStringList({"close", "settings window"}));
    EXPECT_EQ(SettingsTabState::pendingTab(), QStringLiteral("menuBar"));
    EXPECT_EQ(posted.names, QStringList({NotificationName::tessaplumeOpenSettingsTab}));
}

TEST_F(TrayPopupTest, StatusBarShowsChosenFoldersInTheirFixedOrder)
{
    for (TrayFavorite favorite : allTrayFavorites)
        world.defaults.set(TrayFavorites::settingsKey(favorite), false);
    auto popover = makePopover();
    EXPECT_TRUE(popover->statusBar()->folderButtons().isEmpty());
    EXPECT_TRUE(popover->statusBar()->settingsButton());

    world.defaults.set("menuBarShowMovies", true);
    world.defaults.set("menuBarShowHome", true);
    QStringList ids;
    for (QToolButton* button : popover->statusBar()->folderButtons())
        ids.append(button->objectName());
    EXPECT_EQ(ids, QStringList({"home", "movies"}));
}
