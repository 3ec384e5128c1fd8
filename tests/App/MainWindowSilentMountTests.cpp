#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Support/AppStateTest.h"
#include "Support/SilentMount.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real window beside a FUSE mount that stops answering, as a dead NFS or sshfs server does.
class MainWindowSilentMountTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        mount = std::make_unique<SilentMount>(dir->filePath(QStringLiteral("mnt")));
        ASSERT_TRUE(mount->mounted())
            << "the FUSE file system did not mount (/dev/fuse, fuse3 and python3-fusepy are needed)";
        TestSupport::writeFile(dir->filePath(QStringLiteral("elsewhere/a.txt")), "a");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
    }

    void TearDown() override
    {
        // Gone first, so every call still waiting on the mount returns.
        mount.reset();
        window.reset();
    }

    QString silent() const { return mount->sub(); }

    FileListViewModel& model(PanelID panel) const
    {
        return *qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(panel)->viewModel());
    }

    std::unique_ptr<SilentMount> mount;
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
    mount->silence();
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

// Recording a folder on a mount never waits for the mount: one that answers joins the list
// behind the folders recorded meanwhile, one that stopped answering stays out while the window
// goes on.
TEST_F(MainWindowSilentMountTest, FoldersOnAMountAreRecordedWithoutWaitingInTheOrderVisited)
{
    RecentFoldersStore& recents = window->recentFolders();
    const auto position = [&](const QString& path) {
        for (qsizetype index = 0; index < recents.entries().size(); ++index)
            if (recents.entries().at(index).path == path)
                return index;
        return qsizetype(-1);
    };
    const QString elsewhere = dir->filePath(QStringLiteral("elsewhere"));
    recents.record(QUrl::fromLocalFile(silent()));
    recents.record(QUrl::fromLocalFile(elsewhere));
    ASSERT_TRUE(QTest::qWaitFor([&] { return position(silent()) >= 0; }, 20000));
    EXPECT_EQ(position(elsewhere), 0);
    EXPECT_EQ(position(silent()), 1);

    mount->silence();
    const QString later = dir->filePath(QStringLiteral("later"));
    QDir().mkpath(later);
    const QString held = mount->root();
    recents.record(QUrl::fromLocalFile(held));
    recents.record(QUrl::fromLocalFile(later));
    EXPECT_EQ(position(later), 0);
    ASSERT_TRUE(mount->waitForHeldRequest(20000));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 20000));
    EXPECT_EQ(position(held), -1);
    EXPECT_EQ(position(later), 0);
}

// Logout sends SIGTERM to the real app while workers of its listing wait on the silent mount: the
// state is saved and the process ends in seconds. Threads held in the kernel by the mount stay
// until it answers or goes, so the process is reaped only then; it has ended once its main thread
// has (a zombie leader).
TEST(MainWindowSilentMountQuit, QuittingWhileAMountIsSilentSavesAndEnds)
{
    auto home = TestSupport::makeScratchDir();
    auto mount = std::make_unique<SilentMount>(home->filePath(QStringLiteral("mnt")),
                                               SilentMount::Silence::afterListing);
    ASSERT_TRUE(mount->mounted());
    const QString root = mount->root();
    QProcessEnvironment environment = TestSupport::environmentWithHome(home->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess app;
    app.setProcessEnvironment(environment);
    app.start(TestSupport::appPath(), {root});
    ASSERT_TRUE(app.waitForStarted(30000));
    ASSERT_TRUE(mount->waitForHeldRequest(60000)) << app.readAllStandardError().toStdString();

    const QString status = QStringLiteral("/proc/%1/stat").arg(app.processId());
    const auto mainThreadEnded = [&] {
        QFile stat(status);
        if (app.state() == QProcess::NotRunning || !stat.open(QIODevice::ReadOnly))
            return true;
        // The state follows the command name, which is in parentheses.
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.mid(close + 2, 1) == "Z";
    };
    app.terminate();
    const bool ended = QTest::qWaitFor(mainThreadEnded, 30000);
    // Gone, so the held threads return and the process is reaped.
    mount.reset();
    if (!ended)
        app.kill();
    ASSERT_TRUE(app.waitForFinished(30000));
    ASSERT_TRUE(ended) << "the app did not end while the mount stayed silent";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // Saved before leaving: the live session names the folder on the mount.
    QFile workspaces(
        home->filePath(QStringLiteral(".local/share/Tessaplume/workspace-sessions.json")));
    ASSERT_TRUE(workspaces.open(QIODevice::ReadOnly));
    const QByteArray saved = workspaces.readAll();
    // JSON writes each slash as "\/".
    const QByteArray written = QFile::encodeName(root).replace("/", "\\/");
    EXPECT_TRUE(saved.contains(written)) << saved.toStdString();
}
