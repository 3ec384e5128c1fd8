#include "Infrastructure/FileSystem/FolderWatcher.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

class FolderWatcherTest : public ::testing::Test {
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

    std::unique_ptr<QTemporaryDir> scratch;
    QString root;
};

} // namespace

TEST_F(FolderWatcherTest, ChangesDeepBelowTheFolderAndInNewSubfoldersReachTheHandler)
{
    QDir().mkpath(root + QStringLiteral("/a/b/c"));
    FolderWatcher watcher;
    std::atomic<int> calls{0};
    watcher.start(QUrl::fromLocalFile(root), [&] { ++calls; });

    int n = 0;
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/a/b/c/deep.txt"), QByteArray::number(++n));
    }));

    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/new/inner")));
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/new/inner/f.txt"), QByteArray::number(++n));
    }));

    // A folder moved in from outside is watched too; one moved out is not.
    const QString outside = scratch->path() + QStringLiteral("-outside");
    QDir().mkpath(outside + QStringLiteral("/m"));
    ASSERT_TRUE(QDir().rename(outside + QStringLiteral("/m"), root + QStringLiteral("/m")));
    EXPECT_TRUE(heardAfterRepeating(calls, [&] {
        TestSupport::writeFile(root + QStringLiteral("/m/g.txt"), QByteArray::number(++n));
    }));
    ASSERT_TRUE(QDir().rename(root + QStringLiteral("/a"), outside + QStringLiteral("/a")));
    QTest::qWait(100);
    const int settled = calls.load();
    TestSupport::writeFile(outside + QStringLiteral("/a/b/c/deep.txt"), "moved away");
    QTest::qWait(200);
    EXPECT_EQ(calls.load(), settled);
    watcher.stop();
    QDir(outside).removeRecursively();
}

TEST_F(FolderWatcherTest, RestartingReplacesTheHandlerAndStopEndsEveryCall)
{
    FolderWatcher watcher;
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    watcher.start(QUrl::fromLocalFile(root), [&] { ++first; });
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
    const int atStop = second.load();
    QTest::qWait(200);
    writing = false;
    writer.join();
    EXPECT_EQ(second.load(), atStop);
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(FolderWatcherTest, WatchersOfTheSameFolderAreIndependent)
{
    auto one = std::make_unique<FolderWatcher>();
    FolderWatcher two;
    std::atomic<int> oneCalls{0};
    std::atomic<int> twoCalls{0};
    one->start(QUrl::fromLocalFile(root), [&] { ++oneCalls; });
    two.start(QUrl::fromLocalFile(root), [&] { ++twoCalls; });
    int n = 0;
    auto change = [&] {
        TestSupport::writeFile(root + QStringLiteral("/f.txt"), QByteArray::number(++n));
    };
    EXPECT_TRUE(heardAfterRepeating(oneCalls, change));
    EXPECT_TRUE(heardAfterRepeating(twoCalls, change));

    // Destroying one must not take the shared kernel watch away from the other.
    one.reset();
    EXPECT_TRUE(heardAfterRepeating(twoCalls, change));
}

TEST_F(FolderWatcherTest, AMissingFolderIsSilent)
{
    FolderWatcher watcher;
    std::atomic<int> calls{0};
    watcher.start(QUrl::fromLocalFile(root + QStringLiteral("/missing")), [&] { ++calls; });
    QTest::qWait(100);
    EXPECT_EQ(calls.load(), 0);
}
