#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Support/AppStateTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowRecentFoldersTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        for (const char* name : {"one", "two", "three"})
            QDir().mkpath(folder(name));
    }

    std::unique_ptr<MainWindow> showWindow(UserDefaults& settings)
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, settings});
        window->show();
        return window;
    }

    QString folder(const char* name) const { return dir->filePath(name); }

    // The recent folders the sidebar shows, top to bottom.
    static QStringList shownRecentFolders(MainWindow& window)
    {
        window.sidebar()->rebuildNow();
        QList<std::pair<int, QString>> rows;
        for (const SidebarRow* row : window.sidebar()->findChildren<SidebarRow*>()) {
            if (row->objectName().startsWith(QLatin1String("recent:")))
                rows.append({row->mapTo(window.sidebar(), QPoint()).y(), row->objectName().mid(7)});
        }
        std::sort(rows.begin(), rows.end());
        QStringList paths;
        for (const auto& [y, path] : rows)
            paths.append(path);
        return paths;
    }

    // The store's paths, one a line, for readable failures.
    static std::string storedPaths(const RecentFoldersStore& recents)
    {
        QStringList paths;
        for (const RecentFolderEntry& entry : recents.entries())
            paths.append(entry.path);
        return paths.join(u'\n').toStdString();
    }

    static std::string lines(const QStringList& paths) { return paths.join(u'\n').toStdString(); }
};

} // namespace

// The next launch reads the defaults file, not the memory of this one: the visits must be in the
// file when the app ends, whenever the last of them happened.
TEST_F(MainWindowRecentFoldersTest, VisitedFoldersOutliveTheAppAndAFolderAwayForAWhileIsKept)
{
    const QStringList visited{folder("three"), folder("two"), folder("one")};
    {
        auto window = showWindow(*defaults);
        for (const char* name : {"one", "two", "three"})
            window->coordinator().navigate(QUrl::fromLocalFile(folder(name)), PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownRecentFolders(*window) == visited; }))
            << shownRecentFolders(*window).join(", ").toStdString();
        // A last visit, and the app ends before the event loop turns again. The real quit path:
        // the delegate announces the end.
        window->coordinator().navigate(QUrl::fromLocalFile(folder("two")), PanelID::left);
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeWillTerminate);
    }
    const QString nextLaunchFile = dir->filePath("next-launch.json");
    ASSERT_TRUE(QFile::copy(defaults->filePath(), nextLaunchFile));
    workspaces->waitForWrites();
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    UserDefaults nextLaunch(nextLaunchFile);

    // "one" is on a drive that is not there at this start.
    ASSERT_TRUE(QDir().rename(folder("one"), folder("one-away")));
    auto again = showWindow(nextLaunch);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shownRecentFolders(*again) == QStringList{folder("two"), folder("three")};
    })) << shownRecentFolders(*again).join(", ").toStdString();
    EXPECT_EQ(storedPaths(again->recentFolders()),
              lines({folder("two"), folder("three"), folder("one")}));

    ASSERT_TRUE(QDir().rename(folder("one-away"), folder("one")));
    again->coordinator().navigate(QUrl::fromLocalFile(folder("three")), PanelID::left);
    const QStringList afterVisit{folder("three"), folder("two"), folder("one")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownRecentFolders(*again) == afterVisit; }))
        << shownRecentFolders(*again).join(", ").toStdString();
    EXPECT_EQ(storedPaths(again->recentFolders()), lines(afterVisit));
}
