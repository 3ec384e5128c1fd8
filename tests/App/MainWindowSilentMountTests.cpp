#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real window beside a FUSE mount that stops answering (scripts/test-servers/hanging-fuse.py),
// as a dead NFS or sshfs server does: every request after "/stop" waits for ever.
class MainWindowSilentMountTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        mountPoint = dir->filePath(QStringLiteral("mnt"));
        QDir().mkpath(mountPoint);
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/dev/fuse"))) << "FUSE is needed here";
        daemon.start(QStringLiteral("/usr/bin/python3"),
                     {TestSupport::sourcePath(QStringLiteral("scripts/test-servers/hanging-fuse.py")),
                      mountPoint});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(silent()).isDir(); }, 20000))
            << "the FUSE file system did not mount (fuse3 and python3-fusepy are needed)";
        TestSupport::writeFile(dir->filePath(QStringLiteral("elsewhere/a.txt")), "a");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
    }

    void TearDown() override
    {
        // Ended first, so every call still waiting on the mount returns.
        daemon.kill();
        daemon.waitForFinished(10000);
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint});
        window.reset();
    }

    QString silent() const { return mountPoint + QStringLiteral("/sub"); }

    FileListViewModel& model(PanelID panel) const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(panel)->viewModel());
    }

    QString mountPoint;
    QProcess daemon;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowSilentMountTest, OnlyThePlacesShowingTheMountWaitForIt)
{
    // While it answers: a recent folder on the mount.
    window->recentFolders().record(QUrl::fromLocalFile(silent()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !window->recentFolders().entries().isEmpty()
                   && window->recentFolders().entries().first().path == silent();
        },
        20000));

    EXPECT_TRUE(PathProbe::mayStopAnswering(silent()));
    EXPECT_FALSE(PathProbe::mayStopAnswering(dir->path()));
    QFileInfo::exists(mountPoint + QStringLiteral("/stop"));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    // One panel goes into the silent folder, the sidebar looks at its recent folders again, and
    // the other panel and the timer go on meanwhile.
    window->coordinator().navigate(QUrl::fromLocalFile(silent()), PanelID::right);
    window->sidebar()->refreshReachableRecentPaths();
    const QUrl elsewhere = QUrl::fromLocalFile(dir->filePath(QStringLiteral("elsewhere")));
    window->coordinator().navigate(elsewhere, PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return model(PanelID::left).currentURL() == elsewhere
                   && model(PanelID::left).displayItems().size() == 1;
        },
        20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 50; }, 20000));

    // The sidebar keeps the folder, marked as not answering.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* row : window->sidebar()->findChildren<QWidget*>())
                if (row->objectName() == QStringLiteral("recent:") + silent()
                    && row->property("notAnswering").toBool())
                    return true;
            return false;
        },
        20000));
}
