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

#include <dirent.h>
#include <unistd.h>

namespace {

// The names in a folder of descriptors and the text of each link, read without following one: a
// link that leads into the silent mount (a folder the app still reads) would hold the test's own
// stat there.
QStringList entryNames(const QString& folder)
{
    QStringList names;
    DIR* directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return names;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] != '.')
            names << QString::fromLatin1(entry->d_name);
    }
    ::closedir(directory);
    return names;
}

QString linkText(const QString& link)
{
    char target[4096];
    const ssize_t length =
        ::readlink(QFile::encodeName(link).constData(), target, sizeof target - 1);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(target, length));
}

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
        window = showDualPaneWindow();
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

// Opening a link into the silent mount follows it off the main thread: the window goes on, and
// after the places' patience with a mount the panel says that the disk does not answer.
TEST_F(MainWindowSilentMountTest, OpeningALinkIntoTheSilentMountKeepsTheWindowGoing)
{
    const QString elsewhere = dir->filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(silent(), elsewhere + QStringLiteral("/into-mount")));
    window->coordinator().navigate(QUrl::fromLocalFile(elsewhere), PanelID::left);
    FileListViewModel& shown = model(PanelID::left);
    const QUrl link = QUrl::fromLocalFile(elsewhere + QStringLiteral("/into-mount"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.item(link).has_value(); }, 20000));
    const FileItem item = *shown.item(link);
    mount->silence();

    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    shown.open(item, window->coordinator(), PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 50; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.errorMessage().has_value(); }, 20000));
    EXPECT_TRUE(shown.errorMessage()->contains(QStringLiteral("into-mount")));
    EXPECT_EQ(shown.currentURL(), QUrl::fromLocalFile(elsewhere));
}

// A folder holding a link into a mount lists the link as the folder it opens while the mount
// answers, and at once, as a link whose target is not known, once the mount stopped answering:
// its other items come with it and the panel stops loading.
TEST_F(MainWindowSilentMountTest, AFolderWithALinkIntoTheSilentMountListsAtOnce)
{
    const QString answering = dir->filePath(QStringLiteral("answering"));
    const QString held = dir->filePath(QStringLiteral("held"));
    for (const QString& folder : {answering, held}) {
        TestSupport::writeFile(folder + QStringLiteral("/b.txt"), "b");
        ASSERT_TRUE(QFile::link(silent(), folder + QStringLiteral("/into-mount")));
    }
    FileListViewModel& shown = model(PanelID::left);
    const auto listed = [&](const QString& folder) {
        return shown.currentURL() == QUrl::fromLocalFile(folder) && !shown.isLoading()
               && shown.displayItems().size() == 2;
    };

    window->coordinator().navigate(QUrl::fromLocalFile(answering), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(answering); }, 20000));
    const FileItem whileAnswering =
        *shown.item(QUrl::fromLocalFile(answering + QStringLiteral("/into-mount")));
    EXPECT_TRUE(whileAnswering.isAlias);
    EXPECT_EQ(whileAnswering.aliasTargetIsDirectory(), std::optional<bool>(true));
    EXPECT_EQ(whileAnswering.resolvedAliasTargetPath(), std::optional<QString>(silent()));
    EXPECT_FALSE(whileAnswering.size.has_value());

    mount->silence();
    window->coordinator().navigate(QUrl::fromLocalFile(held), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(held); }, 20000));
    const FileItem whileSilent =
        *shown.item(QUrl::fromLocalFile(held + QStringLiteral("/into-mount")));
    EXPECT_TRUE(whileSilent.isAlias);
    EXPECT_FALSE(whileSilent.isDirectory);
    EXPECT_FALSE(whileSilent.aliasTargetIsDirectory().has_value());
    EXPECT_FALSE(whileSilent.resolvedAliasTargetPath().has_value());
    EXPECT_EQ(whileSilent.size, std::optional<qint64>(linkText(held + QStringLiteral("/into-mount")).size()));
    EXPECT_TRUE(shown.item(QUrl::fromLocalFile(held + QStringLiteral("/b.txt"))).has_value());

    // Opened, it says that the disk does not answer, and the window goes on meanwhile.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    shown.open(whileSilent, window->coordinator(), PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 50; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.errorMessage().has_value(); }, 20000));
    EXPECT_TRUE(shown.errorMessage()->contains(QStringLiteral("into-mount")));
    EXPECT_TRUE(shown.errorMessage()->contains(QStringLiteral("not answering")));
    EXPECT_EQ(shown.currentURL(), QUrl::fromLocalFile(held));
}

// Logout sends SIGTERM to the real app while workers of its listing wait on the silent mount: the
// state is saved and the process that was started ends, with the mount still silent. The threads
// the kernel holds there stay until the mount answers or goes; once the app has released the rest
// they hold no descriptor (no lock, no socket, no connection to the display, no pipe).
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
    const qint64 appProcess = TestSupport::appProcessId(app);
    ASSERT_NE(appProcess, 0);
    ASSERT_TRUE(mount->waitForHeldRequest(60000)) << app.readAllStandardError().toStdString();

    app.terminate();
    const bool ended = app.waitForFinished(30000);
    // What the kernel still keeps of the app's process once it has released the rest.
    QStringList descriptors;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(appProcess);
    const auto heldDescriptors = [&] {
        descriptors.clear();
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& fd : entryNames(tasks + u'/' + task + QStringLiteral("/fd")))
                descriptors << linkText(tasks + u'/' + task + QStringLiteral("/fd/") + fd);
        return descriptors;
    };
    const bool released =
        ended && QTest::qWaitFor([&] { return heldDescriptors().isEmpty(); }, 30000);
    // Gone, so the held threads return.
    mount.reset();
    if (!ended) {
        app.kill();
        app.waitForFinished(30000);
    }
    ASSERT_TRUE(ended) << "the app did not end while the mount stayed silent";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(released) << descriptors.join(u' ').toStdString();
    // Saved before leaving: the live session names the folder on the mount.
    QFile workspaces(
        home->filePath(QStringLiteral(".local/share/Tessaplume/workspace-sessions.json")));
    ASSERT_TRUE(workspaces.open(QIODevice::ReadOnly));
    const QByteArray saved = workspaces.readAll();
    // JSON writes each slash as "\/".
    const QByteArray written = QFile::encodeName(root).replace("/", "\\/");
    EXPECT_TRUE(saved.contains(written)) << saved.toStdString();
}
