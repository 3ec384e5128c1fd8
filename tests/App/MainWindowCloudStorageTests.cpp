/*
 * Runs the real main window against a hand-written Nextcloud client configuration and checks that
 * the synced folder turns up as a sidebar place and as the root of the path bar. The fixture puts
 * the folder, the home override and the configuration in place before it builds the window. The
 * test then polls the sidebar for the row, clicks it, navigates one folder deeper and compares the
 * path bar's chips.
 */
#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Support/AppStateTest.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A desktop with the Nextcloud client set up: its folder is a place of the sidebar.
class MainWindowCloudStorageTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        home = QDir(dir->path()).canonicalPath() + QStringLiteral("/home");
        cloud = home + QStringLiteral("/Nextcloud");
        QDir().mkpath(cloud + QStringLiteral("/Projects"));
        AppFolders::setRealHomeOverride(home);
        config =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Nextcloud/nextcloud.cfg");
        TestSupport::writeFile(config, "[Accounts]\n0\\url=https://cloud.example.org\n"
                                       "0\\dav_user=ann\n0\\Folders\\1\\localPath="
                                           + cloud.toUtf8() + "\n");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->show();
    }

    void TearDown() override
    {
        // The window goes first, while the configuration and the home override it was built with
        // still hold.
        window.reset();
        QFile::remove(config);
        AppFolders::setRealHomeOverride(QString());
        SystemFolderURLs::cloudStorageProviders();
    }

    SidebarRow* cloudRow() const
    {
        // Each call rebuilds the sidebar at once, so the caller can poll this method; null means
        // there is no such row yet.
        window->sidebar()->rebuildNow();
        const QString name = QStringLiteral("location:cloud:") + cloud;
        for (SidebarRow* row : window->sidebar()->findChildren<SidebarRow*>())
            if (row->objectName() == name)
                return row;
        return nullptr;
    }

    // The chip names of the path bar that shows `folder`.
    QStringList chipsShowing(const QUrl& folder) const
    {
        for (auto* view : window->findChildren<ActiveTabView*>()) {
            const auto& chips = view->pathBar()->components();
            // The last chip must be the folder itself: a path bar still showing the previous
            // folder is passed over, and the empty result tells the caller to keep waiting.
            if (view->isVisible() && !chips.isEmpty() && chips.last().url == folder) {
                QStringList names;
                for (const PathBarComponents::Component& chip : chips)
                    names.append(chip.name);
                return names;
            }
        }
        return {};
    }

    QString home;
    QString cloud;
    QString config;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowCloudStorageTest, TheClientsFolderIsASidebarPlaceAndRootsThePathBar)
{
    SidebarRow* row = nullptr;
    // The assignment is the condition: the wait ends at the first non-null row and leaves it in
    // `row` for the checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = cloudRow()); }, 30000));
    const auto* title = row->findChild<ElidedLabel*>(QStringLiteral("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), QStringLiteral("Nextcloud (ann@cloud.example.org)"));

    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
    EXPECT_EQ(window->coordinator().activeURL(), QUrl::fromLocalFile(cloud));

    const QUrl projects = QUrl::fromLocalFile(cloud + QStringLiteral("/Projects"));
    window->coordinator().navigate(projects);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chipsShowing(projects).isEmpty(); }, 30000));
    // The first chip has no name, the second carries the same title as the sidebar row, and the
    // third is the subfolder. No chip stands for the home folder in between.
    EXPECT_EQ(chipsShowing(projects),
              QStringList({QString(), QStringLiteral("Nextcloud (ann@cloud.example.org)"),
                           QStringLiteral("Projects")}));
}
