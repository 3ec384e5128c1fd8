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
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        QDir().mkpath(dir->filePath("a"));
        QDir().mkpath(dir->filePath("b"));
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        QTest::qWait(1);
    }

    QUrl folder(const char* name) const { return QUrl::fromLocalFile(dir->filePath(name)); }
    QUrl leftFolder() const
    {
        return window->coordinator().activeTab(PanelID::left)->history().current;
    }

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

    commands.createWorkspace(QStringLiteral("Work"));
    const QUuid work = workspaces->activeWorkspaceID();
    ASSERT_NE(work, defaultID);
    window->coordinator().navigate(folder("b"), PanelID::left);
    window->setPaneMode(PaneStartupMode::quad);
    QTest::qWait(1);

    // Through the notification, as the menu and the Option keys send it.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                             QVariant::fromValue(defaultID));
    EXPECT_EQ(workspaces->activeWorkspaceID(), defaultID);
    EXPECT_EQ(leftFolder(), folder("a"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);

    commands.switchWorkspace(work);
    EXPECT_EQ(leftFolder(), folder("b"));
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);

    // Deleting the default workspace is refused; deleting the active one shows the default.
    commands.deleteWorkspace(defaultID);
    EXPECT_EQ(workspaces->workspaces().size(), 2);
    commands.deleteWorkspace(work);
    EXPECT_EQ(workspaces->workspaces().size(), 1);
    EXPECT_EQ(workspaces->activeWorkspaceID(), defaultID);
    EXPECT_EQ(leftFolder(), folder("a"));
}

TEST_F(MainWindowWorkspacesTest, ChangesAreMirroredOnceAfterTheQuietTime)
{
    QTest::qWait(5);
    QSignalSpy changes(workspaces.get(), &WorkspaceStore::workspacesChanged);
    for (const char* name : {"a", "b", "a"})
        window->coordinator().navigate(folder(name), PanelID::left);
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.count() > 0; }, 5000));
    QTest::qWait(400);
    EXPECT_EQ(changes.count(), 1);
    const auto saved = workspaces->startupSnapshot(workspaces->activeWorkspaceID());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->panels.first().tabs.first().urlPath, dir->filePath("a"));
}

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
    window->prepareForQuit();
    window.reset();
    workspaces->waitForWrites();

    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    window = std::make_unique<MainWindow>(
        MainWindow::Services{*store, *workspaces, center, *defaults});
    ASSERT_EQ(workspaces->activeWorkspaceID(), work);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);
    EXPECT_EQ(leftFolder(), folder("a"));

    window->workspaceCommands().switchWorkspace(pictures);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::quad);
    EXPECT_EQ(leftFolder(), folder("b"));
    EXPECT_EQ(window->coordinator().activeTab(PanelID::left)->viewMode(), FileListViewMode::icon);
    EXPECT_EQ(window->coordinator().tabs(PanelID::right).size(), 2);

    window->workspaceCommands().switchWorkspace(defaultID);
    EXPECT_EQ(window->paneMode(), PaneStartupMode::single);
}

TEST(MainWindowWorkspaces, SuggestedNamesCountUpFromTheBase)
{
    AppStartup::prepareServices();
    const QString base = L10n::text("workspace.new.default_name");
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({}), base);
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({base, base + " 2"}), base + " 3");
    EXPECT_EQ(MainWindowWorkspaces::uniqueDefaultName({base + " 2"}), base);
}
