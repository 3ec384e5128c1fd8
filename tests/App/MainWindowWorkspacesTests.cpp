/*
 * Checks that a workspace carries its folders, pane mode, tabs and view modes through switching,
 * deleting, quitting and restarting. The fixture's tests drive a real window through its
 * coordinator, its workspace commands or posted notifications, then read the result from the
 * window or from WorkspaceStore. Two states are kept apart: the live session, which follows the
 * user, and the start-up snapshot, which stays as last saved. A restart is played by
 * prepareForQuit(), destroying the window, waiting for the store's writes and bootstrapping a new
 * store from the same file, in that order.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowWorkspaces.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Owns the services and the window itself, so a test can destroy and rebuild the store and the
// window over the same files in dir.
class MainWindowWorkspacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store);
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        // There is no file yet, so this yields a store with one workspace, already active; the
        // tests take its ID as the default one.
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        QDir().mkpath(dir->filePath("a"));
        QDir().mkpath(dir->filePath("b"));
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        // Runs the event loop briefly so that work queued while the window was built can finish
        // before the test body starts.
        QTest::qWait(1);
    }

    QUrl folder(const char* name) const { return QUrl::fromLocalFile(dir->filePath(name)); }
    // Taken from the active tab's history, so it tells where the panel has navigated to, whether
    // or not the listing has loaded.
    QUrl leftFolder() const
    {
        return window->coordinator().activeTab(PanelID::left)->history().current;
    }

    // Members are destroyed in reverse order: the window goes first, then the services it was
    // given, and the scratch folder last, once nothing above it uses its files.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    TransferCenter center;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowWorkspacesTest, SwitchingKeepsEachWorkspacesWindow)
{
    MainWindowWorkspaces& commands = window->workspaceCommands();
    const QUuid defaultID = workspaces->activeWorkspaceID();
    window->coordinator().navigate(folder("a"), PanelID::left);
    window->setPaneMode(PaneStartupMode::dual);

    // Creating a workspace also makes it the active one, so the navigation and pane mode that
    // follow belong to "Work" and must leave the default's a/dual alone.
    commands.createWorkspace(QStringLiteral("Work"));
    const QUuid work = workspaces->activeWorkspaceID();
    ASSERT_NE(work, defaultID);
    window->coordinator().navigate(folder("b"), PanelID::left);
    window->setPaneMode(PaneStartupMode::quad);
    QTest::qWait(1);

    // Through the notification, as the menu and the Option keys send it.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                             QVariant::fromValue(defaultID));
    // Checked right after post() returns: the notification is delivered and the switch carried out
    // without a wait.
    EXPECT_EQ(workspaces->activeWorkspaceID(), defaultID);
    EXPECT_EQ(leftFolder(), folder("a"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);

    commands.switchWorkspace(work);
    EXPECT_EQ(leftFolder(), folder("b"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);

    // Deleting the default workspace is refused; deleting the active one shows the default.
    commands.deleteWorkspace(defaultID);
    // Still two, the default and "Work", so the refused call removed nothing.
    EXPECT_EQ(workspaces->workspaces().size(), 2);
    commands.deleteWorkspace(work);
    EXPECT_EQ(workspaces->workspaces().size(), 1);
    EXPECT_EQ(workspaces->activeWorkspaceID(), defaultID);
    // The window must follow the store here: after the active workspace is gone it shows the
    // default's folder again, not the b of the deleted one.
    EXPECT_EQ(leftFolder(), folder("a"));
}

TEST_F(MainWindowWorkspacesTest, ChangesAreMirroredOnceAfterTheQuietTime)
{
    QTest::qWait(5);
    const QUuid active = workspaces->activeWorkspaceID();
    const auto saved = workspaces->startupSnapshot(active);
    // Attached before the navigations, so the signal for them cannot be missed.
    QSignalSpy changes(workspaces.get(), &WorkspaceStore::liveSessionsChanged);
    for (const char* name : {"a", "b", "a"})
        window->coordinator().navigate(folder(name), PanelID::left);
    // The loop never returns to the event loop, so no timer can fire between the three navigations
    // and nothing has been announced yet.
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 5000));
    // A second signal for the same burst would turn up in this extra time; the wait above ends at
    // the first one and could not tell one from two.
    QTest::qWait(400);
    EXPECT_EQ(changes.count(), 1);
    // The burst went a, b, a, so the single update must hold the last folder, not the first change
    // that started it.
    EXPECT_EQ(workspaces->effectiveSnapshot(active).panels.first().tabs.first().urlPath,
              dir->filePath("a"));
    // The start-up configuration is only what the user saves.
    EXPECT_EQ(workspaces->startupSnapshot(active), saved);
}

// Three workspaces get different states: the default a/single, "Pictures" b/quad with icons and an
// extra right tab, "Work" a/dual. A state leaking from one to another shows up in the checks.
TEST_F(MainWindowWorkspacesTest, EveryWorkspaceKeepsItsOwnLayoutTabsAndViewModesAcrossRestarts)
{
    MainWindowWorkspaces& commands = window->workspaceCommands();
    const QUuid defaultID = workspaces->activeWorkspaceID();
    window->coordinator().navigate(folder("a"), PanelID::left);
    window->setPaneMode(PaneStartupMode::single);

    commands.createWorkspace(QStringLiteral("Pictures"));
    const QUuid pictures = workspaces->activeWorkspaceID();
    window->setPaneMode(PaneStartupMode::quad);
    window->coordinator().navigate(folder("b"), PanelID::left);
    window->coordinator().activeTab(PanelID::left)->setViewMode(FileListViewMode::icon);
    window->coordinator().newTab(folder("a"), PanelID::right);

    // Left for another workspace, then the app quits while that one is shown.
    commands.createWorkspace(QStringLiteral("Work"));
    const QUuid work = workspaces->activeWorkspaceID();
    window->setPaneMode(PaneStartupMode::dual);
    window->coordinator().navigate(folder("a"), PanelID::left);
    // Has to come before the window is destroyed: "Work" is still on screen and has not been left
    // by a switch that would store its state.
    window->prepareForQuit();
    window.reset();
    workspaces->waitForWrites();

    // The right side runs first, so the new store reads the file while the old one still exists.
    // Without waitForWrites() above it could find an older state.
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    window = std::make_unique<MainWindow>(
        MainWindow::Services{*store, *workspaces, center, *defaults});
    ASSERT_EQ(workspaces->activeWorkspaceID(), work);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);
    EXPECT_EQ(leftFolder(), folder("a"));

    // Fetched anew, since the commands reference came from the window destroyed above.
    window->workspaceCommands().switchWorkspace(pictures);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_EQ(leftFolder(), folder("b"));
    EXPECT_EQ(window->coordinator().activeTab(PanelID::left)->viewMode(), FileListViewMode::icon);
    // The tab the panel started with plus the one added by newTab().
    EXPECT_EQ(window->coordinator().tabs(PanelID::right).size(), 2);

    window->workspaceCommands().switchWorkspace(defaultID);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::single);
}

TEST(MainWindowWorkspaces, SuggestedNamesCountUpFromTheBase)
{
    // This test has no fixture, so it prepares the services itself before asking for a text.
    AppStartup::prepareServices();
    const QString base = L10n::text("workspace.new.default_name");
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({}), base);
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({base, base + " 2"}), base + " 3");
    // The first free name wins, not the highest number plus one: with only "base 2" taken, the
    // plain base is still free. With both taken, as above, the count goes on to 3.
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({base + " 2"}), base);
}

TEST_F(MainWindowWorkspacesTest, QuitKeepsTheStartUpConfigurationAndLoadBringsItBack)
{
    const QUuid active = workspaces->activeWorkspaceID();
    window->coordinator().navigate(folder("a"), PanelID::left);
    window->setPaneMode(PaneStartupMode::dual);
    // Saves a/dual as the start-up configuration; the b/quad set next must reach only the live
    // session.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceSaveStartupConfig,
                                             QVariant::fromValue(active));
    window->coordinator().navigate(folder("b"), PanelID::left);
    window->setPaneMode(PaneStartupMode::quad);
    window->prepareForQuit();
    window.reset();
    workspaces->waitForWrites();

    // The next start shows the window as it was left ...
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    const auto saved = workspaces->startupSnapshot(active);
    // An ASSERT, because the lines below dereference the snapshot.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->paneModeRaw, "dual");
    EXPECT_EQ(saved->panels.first().tabs.first().urlPath, dir->filePath("a"));
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    EXPECT_EQ(leftFolder(), folder("b"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);

    // ... and Load Start-up Configuration what the user saved.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceLoadStartupConfig,
                                             QVariant::fromValue(active));
    // The same workspace now shows a/dual instead of b/quad, so loading replaces the live state in
    // the open window, again before post() returns.
    EXPECT_EQ(leftFolder(), folder("a"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);
}

TEST_F(MainWindowWorkspacesTest, AWorkspaceFileOfThisVersionStillLoads)
{
    // As the app writes it (taken from a run), from before live sessions were kept beside it.
    window.reset();
    // The window goes before the store it was given, and both before the file is replaced, so
    // neither is around to write over the text below.
    workspaces.reset();
    const QString file = dir->filePath("workspaces.json");
    QFile::remove(file);
    TestSupport::writeFile(file, QString::fromUtf8(R"({
  "activeWorkspaceID" : "27665C52-0A02-4DE4-B50F-277D0C1A752C",
  "exportedAt" : 819253997.621,
  "version" : 1,
  "workspaces" : [
    {
      "activePanelRaw" : "left",
      "createdAt" : 819253997.211,
      "id" : "27665C52-0A02-4DE4-B50F-277D0C1A752C",
      "isDefault" : true,
      "layout" : {},
      "name" : "",
      "paneModeRaw" : "dual",
      "panels" : [
        {
          "panelRaw" : "left",
          "tabs" : [
            {
              "iconSize" : 64,
              "index" : 0,
              "isActive" : true,
              "urlPath" : "%1",
              "viewModeRaw" : "list"
            }
          ]
        },
        {
          "panelRaw" : "right",
          "tabs" : [
            {
              "iconSize" : 64,
              "index" : 0,
              "isActive" : true,
              "urlPath" : "%2",
              "viewModeRaw" : "icon"
            }
          ]
        }
      ],
      "sortOrder" : 0,
      "updatedAt" : 819253997.621
    }
  ]
})")
                                     .arg(dir->filePath("a"), dir->filePath("b"))
                                     .toUtf8());
    workspaces = WorkspaceStore::bootstrap(file);
    ASSERT_EQ(workspaces->workspaces().size(), 1);
    // The count alone would also fit a newly made default workspace; the ID shows that the one in
    // the file was read.
    EXPECT_EQ(workspaces->activeWorkspaceID(),
              QUuid::fromString(QStringLiteral("27665C52-0A02-4DE4-B50F-277D0C1A752C")));
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    EXPECT_EQ(leftFolder(), folder("a"));
    // The panels differ in folder and view mode, a as a list on the left and b as icons on the
    // right, so mixed-up panels would fail here.
    EXPECT_EQ(window->coordinator().activeTab(PanelID::right)->history().current, folder("b"));
    EXPECT_EQ(window->coordinator().activeTab(PanelID::right)->viewMode(), FileListViewMode::icon);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);
}
