#include "Features/FileList/ViewModels/FileCommandTestSupport.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TransferJob.h"
#include "Infrastructure/Platform/InotifyHub.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QPromise>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

using namespace FileCommandTestSupport;

namespace {

// Long enough that a loaded machine does not split one burst into two.
constexpr std::chrono::milliseconds kQuiet{500};

class FileListWatchingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        folder = scratch->path() + QStringLiteral("/shown");
        QDir().mkpath(folder + QStringLiteral("/a/b/c"));
        model = std::make_unique<FileListViewModel>(urlOf(folder),
                                                    std::make_shared<FileSystemRepository>());
        model->setRefreshDebounceInterval(kQuiet);
        await(model->reload());
    }

    void TearDown() override
    {
        // A model must outlive its loads: Qt asserts on continuations whose context is gone.
        EXPECT_TRUE(waitUntil([&] { return !model || !model->isLoading(); }));
        AppRuntime::setTransferCenter(nullptr);
    }

    // Reloads since the test's own first one.
    qint64 refreshes() const { return model->reloadGeneration() - 1; }

    void startWatching()
    {
        model->startMonitoring();
        // The watch is set up on the hub's thread, which runs its posts in order: once a later
        // post has run, the watch is in place, however slow the machine.
        auto settled = std::make_shared<std::atomic_bool>(false);
        InotifyHub::shared().post([settled] { *settled = true; });
        ASSERT_TRUE(waitUntil([&] { return settled->load(); }, 20000));
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString folder;
    std::unique_ptr<FileListViewModel> model;
};

TEST_F(FileListWatchingTest, aBurstOfChangesEndsInOneReloadAfterTheQuietInterval)
{
    startWatching();
    for (int i = 0; i < 6; ++i) {
        TestSupport::writeFile(folder + QStringLiteral("/f%1").arg(i));
        pump(int(kQuiet.count()) / 10);
        EXPECT_EQ(refreshes(), 0) << "reloaded in the middle of the burst";
    }
    // The generation counts a reload when it starts; its items land when it ends.
    ASSERT_TRUE(waitUntil([&] { return refreshes() == 1 && !model->isLoading(); }, 20000));
    pump(int(kQuiet.count()) * 2);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(model->items().size(), 7);
}

TEST_F(FileListWatchingTest, aChangeDeepBelowTheFolderReloadsIt)
{
    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/a/b/c/deep.txt"));
    EXPECT_TRUE(waitUntil([&] { return refreshes() == 1; }));
}

TEST_F(FileListWatchingTest, startingTwiceKeepsOneWatch)
{
    model->startMonitoring();
    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/one"));
    ASSERT_TRUE(waitUntil([&] { return refreshes() == 1; }));
    pump(int(kQuiet.count()) * 3);
    EXPECT_EQ(refreshes(), 1);
}

TEST_F(FileListWatchingTest, stoppingDropsThePendingRefresh)
{
    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/one"));
    pump(int(kQuiet.count()) / 2);
    model->stopMonitoring();
    EXPECT_FALSE(model->isMonitoring());
    pump(int(kQuiet.count()) * 3);
    EXPECT_EQ(refreshes(), 0);
}

TEST_F(FileListWatchingTest, aRefreshWaitsWhileTheTransferQueueHasJobs)
{
    TransferCenter center;
    AppRuntime::setTransferCenter(&center);
    auto running = std::make_shared<QPromise<void>>();
    running->start();
    center.enqueue(new TransferJob(FileTransferProgressKind::copy, QStringLiteral("job"),
                                   [running](TransferJob&) { return running->future(); }));
    ASSERT_FALSE(center.jobs().isEmpty());

    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/one"));
    pump(int(kQuiet.count()) * 4);
    EXPECT_EQ(refreshes(), 0);

    running->finish();
    ASSERT_TRUE(waitUntil([&] { return center.jobs().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return refreshes() == 1; }));
}

TEST_F(FileListWatchingTest, aRefreshWaitsWhileARenameFieldIsOpen)
{
    TestSupport::writeFile(folder + QStringLiteral("/item"));
    await(model->reload());
    const qint64 before = model->reloadGeneration();
    model->startRename(urlOf(folder + QStringLiteral("/item")));
    ASSERT_TRUE(model->renamingItemID());

    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/other"));
    pump(int(kQuiet.count()) * 4);
    EXPECT_EQ(model->reloadGeneration(), before);

    model->setRenamingItemID(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return model->reloadGeneration() == before + 1; }));
}

TEST_F(FileListWatchingTest, aVanishedFolderMovesTheTabToTheNearestExistingAncestor)
{
    model->setCurrentURL(urlOf(folder + QStringLiteral("/a/b/c")));
    std::optional<QUrl> fallback;
    model->setOnDirectoryVanished([&](const QUrl& url) { fallback = url; });
    startWatching();
    ASSERT_TRUE(QDir(folder + QStringLiteral("/a/b")).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return fallback.has_value(); }));
    EXPECT_EQ(*fallback, urlOf(folder + QStringLiteral("/a")));
}

TEST_F(FileListWatchingTest, aModelReleasedWithARefreshPendingIsLeftAlone)
{
    startWatching();
    TestSupport::writeFile(folder + QStringLiteral("/one"));
    pump(int(kQuiet.count()) / 2);
    model.reset();
    TestSupport::writeFile(folder + QStringLiteral("/two"));
    pump(int(kQuiet.count()) * 3);
    SUCCEED();
}

TEST_F(FileListWatchingTest, theScheduledStartHappensOnlyWhileTheFolderIsStillShown)
{
    model->setMonitoringStartDelay(std::chrono::milliseconds(50));
    model->scheduleMonitoringStart();
    EXPECT_FALSE(model->isMonitoring());
    EXPECT_TRUE(waitUntil([&] { return model->isMonitoring(); }));
    model->stopMonitoring();

    model->scheduleMonitoringStart();
    model->setCurrentURL(urlOf(folder + QStringLiteral("/a")));
    pump(150);
    EXPECT_FALSE(model->isMonitoring());

    model->scheduleMonitoringStart();
    model->stopMonitoring();
    pump(150);
    EXPECT_FALSE(model->isMonitoring());
}

} // namespace
