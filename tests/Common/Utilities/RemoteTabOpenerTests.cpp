/*
 * Drives RemoteTabOpener against a real NavigationCoordinator whose remote browsers are fakes. Tab
 * counts, the active tab and the number of browsers made show together whether a tab was reused or
 * opened. The tray test uses the same fixture to show how two stored settings choose the panel and
 * the tab.
 */
#include "Common/Utilities/RemoteTabOpener.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Models/RemoteConnection.h"
#include "FakeRemoteBrowser.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Gives each test a scratch home, empty defaults and a coordinator wired to them, with one tab in
// each panel at the start.
class RemoteTabOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        root = m_scratch->path();
        for (const char* path : {"home", "menu"})
            QDir().mkpath(root + "/" + path);
        // Set before the store and the coordinator are built, so that neither starts out with the
        // user's real home.
        AppFolders::setRealHomeOverride(root + "/home");
        defaults = std::make_unique<UserDefaults>(root + "/defaults.json");
        recents = std::make_unique<RecentFoldersStore>(*defaults);
        NavigationCoordinator::Services services;
        // The services take raw pointers; the fixture keeps ownership of both objects.
        services.defaults = defaults.get();
        services.recentFolders = recents.get();
        services.logAction = [](const QString&) {};
        services.folderModels.makeFolderModel = [](const QUrl&) { return new QObject; };
        // Counts each browser the coordinator asks for. The fake carries the connection's id, by
        // which the test recognises the tab.
        services.makeRemoteBrowser = [this](RemoteConnection& connection) {
            ++browsersMade;
            return new FakeRemoteBrowser(connection.id());
        };
        coordinator = std::make_unique<NavigationCoordinator>(services);
    }
    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    // Every call draws a new UUID, so two calls give two different connections even though host
    // and account are equal. A test of reuse must keep one object.
    static std::unique_ptr<RemoteConnection> connection()
    {
        return std::make_unique<RemoteConnection>(
            QUuid::createUuid(), "Server", "sftp", "example.org", 22, "me", "account", std::nullopt,
            std::nullopt, std::nullopt, 0, QDateTime::currentDateTimeUtc(), std::nullopt,
            std::nullopt, std::nullopt);
    }

    // Members are destroyed in reverse order: the coordinator goes before the recents and defaults
    // it was given pointers to, and the scratch folder goes last.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString root;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<RecentFoldersStore> recents;
    std::unique_ptr<NavigationCoordinator> coordinator;
    int browsersMade = 0;
};

TEST_F(RemoteTabOpenerTest, ReusesTheActivePanelsTabOfTheConnectionElseOpensOne)
{
    auto server = connection();
    RemoteTabOpener::openOrReuseRemoteTab(*server, *coordinator);
    ASSERT_EQ(coordinator->tabs(PanelID::left).size(), 2);
    const TabStatePtr opened = coordinator->activeTab(PanelID::left);
    ASSERT_TRUE(opened->isRemote());
    EXPECT_EQ(RemoteTabBrowser::of(*opened)->connectionID(), server->id());

    // Leaves the remote tab, so that the next call has to find it among the panel's tabs and
    // activate it again.
    coordinator->setActiveTab(coordinator->tabs(PanelID::left).first()->id(), PanelID::left);
    RemoteTabOpener::openOrReuseRemoteTab(*server, *coordinator);
    EXPECT_EQ(coordinator->tabs(PanelID::left).size(), 2);
    EXPECT_EQ(coordinator->activeTab(PanelID::left), opened);
    EXPECT_EQ(browsersMade, 1);

    // Only the active panel is searched: another panel gets its own session.
    coordinator->setActivePanel(PanelID::right);
    RemoteTabOpener::openOrReuseRemoteTab(*server, *coordinator);
    EXPECT_EQ(coordinator->tabs(PanelID::right).size(), 2);
    EXPECT_EQ(browsersMade, 2);
}

TEST_F(RemoteTabOpenerTest, TrayNavigationFollowsBothSettings)
{
    const QUrl folder = QUrl::fromLocalFile(root + "/menu");
    coordinator->setActivePanel(PanelID::right);
    // Defaults (and a value that is not a Boolean) mean: a new tab in the first visible panel.
    defaults->set("menuBarOpenInNewTab", "no");
    RemoteTabOpener::navigateFromTray(folder, *coordinator, PaneStartupMode::dual, *defaults,
                                         *recents);
    // The right panel was active, yet the folder opens on the left, and that panel becomes active.
    EXPECT_EQ(coordinator->activePanel(), PanelID::left);
    EXPECT_EQ(coordinator->tabs(PanelID::left).size(), 2);
    EXPECT_EQ(coordinator->activeTab(PanelID::left)->history().current, folder);
    ASSERT_FALSE(recents->entries().isEmpty());

    defaults->set("menuBarOpenInFirstPanel", false);
    defaults->set("menuBarOpenInNewTab", false);
    // The first call made the left panel active, so the right one is chosen again. With both
    // settings off, its only tab navigates in place and the count stays at 1.
    coordinator->setActivePanel(PanelID::right);
    RemoteTabOpener::navigateFromTray(folder, *coordinator, PaneStartupMode::dual, *defaults,
                                         *recents);
    EXPECT_EQ(coordinator->activePanel(), PanelID::right);
    EXPECT_EQ(coordinator->tabs(PanelID::right).size(), 1);
    EXPECT_EQ(coordinator->activeTab(PanelID::right)->history().current, folder);
}

} // namespace
