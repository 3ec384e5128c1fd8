/*
 * Runs `FileSystemMonitor` on real folders and counts the calls its handler gets. Watching starts
 * in the background and calls arrive on another thread, so the counters are atomic and the tests
 * repeat a change until it is heard instead of expecting an answer to a single write. Where
 * silence is expected, they note the count, wait and compare. The cases cover nested and moved
 * folders, restart and stop, two watchers on one folder, a missing folder and a full kernel queue.
 */
#include "Infrastructure/FileSystem/FileSystemMonitor.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

class FileSystemMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = TestSupport::makeScratchDir();
        root = scratch->path();
    }

    // The tree is watched on another thread shortly after `start`, so a test repeats its change
    // until the handler hears of it; a change that is never heard fails after the timeout.
    static bool heardAfterRepeating(const std::atomic<int>& calls,
                                    const std::function<void()>& change)
    {
        // The count is taken afresh on each use, so calls from earlier steps do not satisfy this
        // one by their total. A late event from an earlier change can still raise it.
        const int before = calls.load();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000) {
            change();
            QTest::qWait(20);
            if (calls.load() > before)
                return true;
        }
        return false;
    }

    // Waits until no call has come for a while: the events of earlier changes are all in.
    static int settled(const std::atomic<int>& calls)
    {
        // Ends at the first 100 ms pause without a new call, and after 30 rounds, about 3 seconds,
        // at the latest. It then returns the last count even if calls are still coming.
        int last = calls.load();
        for (int round = 0; round < 30; ++round) {
            QTest::qWait(100);
            if (calls.load() == last)
                break;
            last = calls.load();
        }
        return last;
    }

    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
};

} // namespace

TEST_F(FileSystemMonitorTest, ChangesDeepBelowTheFolderAndInNewSubfoldersReachTheHandler)
{
    QDir().mkpath(root + QStringLiteral("/a/b/c"));
    FileSystemMonitor watcher;
    std::atomic<int> calls{0};
    watcher.start(QUrl::fromLocalFile(root), [&] { ++calls; });

    int n = 0;
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/a/b/c/deep.txt"), QByteArray::number(++n));
    }));

    // "inner" may be created before the watch on "new" is in place, so hearing a write in it shows
    // that the watcher also picks up subfolders that already exist when it reaches a new folder.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/new/inner")));
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/new/inner/f.txt"), QByteArray::number(++n));
    }));

    // A folder moved in from outside is watched too; one moved out is not.
    const QString outside = scratch->path() + QStringLiteral("-outside");
    // The outside folder sits beside the scratch folder so that moving a folder is a plain rename
    // on one file system, and so that it is not below the watched root.
    QDir().mkpath(outside + QStringLiteral("/m"));
    ASSERT_TRUE(QDir().rename(outside + QStringLiteral("/m"), root + QStringLiteral("/m")));
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/m/g.txt"), QByteArray::number(++n));
    }));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/a"), outside + QStringLiteral("/a")));
    // Moving "a" away is itself a change in the root, so its calls must have come in before the
    // count is taken; otherwise they would be blamed on the write that follows.
    const int beforeWrite = settled(calls);
    TestSupport::writeFile(outside + QStringLiteral("/a/b/c/deep.txt"), "moved away");
    QTest::qWait(200);
    EXPECT_EQ(calls.load(), beforeWrite);
    watcher.stop();
    // This folder is a sibling of the scratch folder and is not removed with it, so the test
    // deletes it itself.
    QDir(outside).removeRecursively();
}

TEST_F(FileSystemMonitorTest, RestartingReplacesTheHandlerAndStopEndsEveryCall)
{
    FileSystemMonitor watcher;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    watcher.start(QUrl::fromLocalFile(root), [&] { ++first; });
    // The second start names the same folder with a trailing slash, without a `stop` in between.
    // From here on only the second handler may be called.
    watcher.start(QUrl::fromLocalFile(root + u'/'), [&] { ++second; });
    int n = 0;
    EXPECT_TRUE(heardAfterRepeating(second, [&] {
        TestSupport::writeFile(root + QStringLiteral("/f.txt"), QByteArray::number(++n));
    }));
    EXPECT_EQ(first.load(), 0);

    // Events keep flowing from another thread while the watcher stops.
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        int i = 0;
        while (writing.load())
            TestSupport::writeFile(root + QStringLiteral("/busy.txt"), QByteArray::number(++i));
    });
    QTest::qWait(50);
    watcher.stop();
    // Read right after `stop` returns, while the writer is still busy. The count must not move
    // again, so `stop` may return only once no handler call is running or still to come.
    const int atStop = second.load();
    QTest::qWait(200);
    writing = false;
    // The writer uses `writing` and `root` by reference, so it must be joined before the test
    // ends.
    writer.join();
    EXPECT_EQ(second.load(), atStop);
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(FileSystemMonitorTest, WatchersOfTheSameFolderAreIndependent)
{
    // Held by pointer so that it can be destroyed in the middle of the test while `two` keeps
    // watching.
    auto one = std::make_unique<FileSystemMonitor>();
    FileSystemMonitor two;
    std::atomic<int> oneCalls{0};
    std::atomic<int> twoCalls{0};
    one->start(QUrl::fromLocalFile(root), [&] { ++oneCalls; });
    two.start(QUrl::fromLocalFile(root), [&] { ++twoCalls; });
    int n = 0;
    auto change = [&] {
        TestSupport::writeFile(root + QStringLiteral("/f.txt"), QByteArray::number(++n));
    };
    EXPECT_TRUE(heardAfterRepeating(oneCalls, change));
    // The changes made for the first watcher may already have reached this one; the helper takes a
    // new starting count and makes at least one more change.
    EXPECT_TRUE(heardAfterRepeating(twoCalls, change));

    // Destroying one must not take the shared kernel watch away from the other.
    one.reset();
    EXPECT_TRUE(heardAfterRepeating(twoCalls, change));
}

TEST_F(FileSystemMonitorTest, AMissingFolderIsSilent)
{
    FileSystemMonitor watcher;
    std::atomic<int> calls{0};
    watcher.start(QUrl::fromLocalFile(root + QStringLiteral("/missing")), [&] { ++calls; });
    QTest::qWait(100);
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(FileSystemMonitorTest, AnOverflowedQueueCountsAsAChangeAndNewFoldersAreStillWatched)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    // The kernel's limit decides how many files are needed to overflow the queue. Text that is not
    // a number becomes 0 and leads to the skip below, as does a limit above 100'000.
    const int queueLimit = limitFile.readAll().trimmed().toInt();
    if (queueLimit <= 0 || queueLimit > 100'000)
        GTEST_SKIP() << "event queue too long to overflow quickly: " << queueLimit;

    FileSystemMonitor watcher;
    std::atomic<int> calls{0};
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    watcher.start(QUrl::fromLocalFile(root), [&] {
        // The first call holds the reading thread so that the kernel queue fills up.
        if (calls.fetch_add(1) == 0) {
            // `fetch_add` returns the old value, so only the very first call sees 0 and waits
            // here; later calls just count.
            holding = true;
            while (!release.load())
                QThread::msleep(5);
        }
    });
    int n = 0;
    ASSERT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/first.txt"), QByteArray::number(++n));
    }));
    // The counter goes up before `holding` is set, so a heard change does not yet prove that the
    // handler is waiting. On failure `release` is set before leaving, or a handler that arrives
    // late would loop without end.
    if (!QTest::qWaitFor([&] { return holding.load(); }, 20000)) {
        release = true;
        FAIL() << "the first change was never announced";
    }

    // More creations than the queue holds; the folder made last is announced only by the
    // overflow.
    for (int i = 0; i < queueLimit; ++i) {
        // Each file has its own name, since the kernel merges identical events that follow one
        // another and repeated writes to one file might not fill the queue.
        QFile file(root + QStringLiteral("/flood-%1").arg(i));
        file.open(QIODevice::WriteOnly);
    }
    QDir().mkpath(root + QStringLiteral("/late"));
    // Taken while the handler is still held, so a higher count after the release comes from events
    // handled after the first call.
    const int beforeRelease = calls.load();
    release = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.load() > beforeRelease; }, 20000));

    // Hearing a write inside "late" shows that the folder is watched even though its own creation
    // event was lost: after an overflow the tree has to be looked through again.
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/late/x.txt"), QByteArray::number(++n));
    }));
    watcher.stop();
}
