#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowWorkspaces.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowRecentFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        for (const char* name : {"one", "two", "three"})
            QDir().mkpath(dir->filePath(name));
    }

    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->show();
        return window;
    }

    QString folder(const char* name) const { return dir->filePath(name); }

    // The recent folders the sidebar shows, in its order.
    static QStringList shownRecentFolders(const MainWindow& window)
    {
        QStringList shown;
        for (const QWidget* row : window.sidebar()->findChildren<QWidget*>()) {
            if (row->objectName().startsWith("recent:") && !shown.contains(row->objectName()))
                shown.append(row->objectName().mid(7));
        }
        return shown;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    TransferCenter center;
};

} // namespace

TEST_F(MainWindowRecentFoldersTest, TheSidebarKeepsTheVisitedFoldersWhileRunningAndAfterARestart)
{
    const QStringList visited{folder("three"), folder("two"), folder("one")};
    {
        auto window = makeWindow();
        for (const char* name : {"one", "two", "three"})
            window->coordinator().navigate(QUrl::fromLocalFile(folder(name)), PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shownRecentFolders(*window).mid(0, 3) == visited; }, 10000))
            << shownRecentFolders(*window).join(", ").toStdString();

        // Ordinary use of the window meanwhile.
        window->setPaneMode(PaneStartupMode::dual);
        window->coordinator().newTab(QUrl::fromLocalFile(folder("one")), PanelID::right);
        window->workspaceCommands().createWorkspace("Work");
        window->coordinator().navigate(QUrl::fromLocalFile(folder("two")), PanelID::left);
        QTest::qWait(200);
        EXPECT_EQ(shownRecentFolders(*window).mid(0, 3),
                  (QStringList{folder("two"), folder("three"), folder("one")}));
        window->prepareForQuit();
    }
    workspaces->waitForWrites();
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    auto again = makeWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownRecentFolders(*again).isEmpty(); }, 10000));
    EXPECT_EQ(shownRecentFolders(*again).mid(0, 3),
              (QStringList{folder("two"), folder("three"), folder("one")}));
}
