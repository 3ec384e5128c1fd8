#include "Infrastructure/Platform/PathProbe.h"
#include "Support/SilentMount.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using Kind = PathProbe::Kind;

TEST(PathProbe, SaysWhatEachPathIs)
{
    const auto dir = TestSupport::makeScratchDir();
    QDir().mkpath(dir->filePath("folder"));
    TestSupport::writeFile(dir->filePath("file"), "f");
    QFuture<PathProbe::Answers> answers = PathProbe::probe(
        {dir->filePath("folder"), dir->filePath("file"), dir->filePath("gone")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.isFinished(); }, 20000));
    const PathProbe::Answers expected{{dir->filePath("folder"), Kind::folder},
                                      {dir->filePath("file"), Kind::file},
                                      {dir->filePath("gone"), Kind::missing}};
    EXPECT_EQ(answers.result(), expected);
}

TEST(PathProbe, APathThatDoesNotAnswerHoldsNeitherTheOthersNorAThreadMore)
{
    const auto dir = TestSupport::makeScratchDir();
    const QString hung = dir->filePath("mount/hung");
    const QString fine = dir->filePath("fine");
    std::mutex lock;
    std::condition_variable opened;
    bool held = true;
    std::atomic<int> statsOfHung{0};
    std::atomic<int> running{0};
    const PathProbe::Stat gated = [&](const QString& path) {
        ++running;
        if (path == hung) {
            ++statsOfHung;
            std::unique_lock<std::mutex> guard(lock);
            opened.wait_for(guard, std::chrono::seconds(30), [&] { return !held; });
        }
        --running;
        return path == hung ? Kind::folder : Kind::missing;
    };
    // Long enough that a loaded machine still answers the quick path in time.
    const std::chrono::milliseconds patience{5000};

    QFuture<PathProbe::Answers> first = PathProbe::probe({hung, fine}, patience, gated);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isFinished(); }, 20000));
    EXPECT_EQ(first.result(),
              (PathProbe::Answers{{hung, Kind::notAnswering}, {fine, Kind::missing}}));
    // Its whole file system counts as not answering now, so nothing more is started there.
    EXPECT_TRUE(PathProbe::isNotAnswering(hung));
    EXPECT_TRUE(PathProbe::isNotAnswering(dir->filePath("mount/picture.jpg")));

    // Asked again while the first stat still hangs: silent at once, no second stat.
    QFuture<PathProbe::Answers> again = PathProbe::probe({hung}, patience, gated);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isFinished(); }, 20000));
    EXPECT_EQ(again.result(), (PathProbe::Answers{{hung, Kind::notAnswering}}));
    EXPECT_EQ(statsOfHung, 1);

    // Once the mount answers, the path is asked afresh.
    {
        const std::lock_guard<std::mutex> guard(lock);
        held = false;
    }
    opened.notify_all();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFuture<PathProbe::Answers> asked = PathProbe::probe({hung}, patience, gated);
            return QTest::qWaitFor([&] { return asked.isFinished(); }, 20000)
                   && asked.result().value(hung) == Kind::folder;
        },
        20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return running == 0; }, 20000));
    EXPECT_FALSE(PathProbe::isNotAnswering(dir->filePath("mount/picture.jpg")));
}

// Places on one silent mount do not each wait their bound in turn: once one has given up, the
// others answer at once.
TEST(PathProbeOnASilentMount, OnceOnePathIsOverdueTheMountsOtherPathsAnswerAtOnce)
{
    const auto dir = TestSupport::makeScratchDir();
    SilentMount mount(dir->filePath("mnt"));
    ASSERT_TRUE(mount.mounted());
    ASSERT_EQ(PathProbe::kindWithin(mount.sub(), std::chrono::seconds(20)), Kind::folder);
    mount.silence();
    EXPECT_EQ(PathProbe::kindWithin(mount.sub()), Kind::notAnswering);
    EXPECT_TRUE(PathProbe::isNotAnswering(mount.root() + "/elsewhere"));
    EXPECT_FALSE(PathProbe::isNotAnswering(dir->path()));

    // Far more patience than the test's bound: only an answer at once passes.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(PathProbe::kindWithin(mount.root() + "/elsewhere", std::chrono::minutes(2)),
              Kind::notAnswering);
    EXPECT_LT(clock.elapsed(), 60000);
}

// A stat that another place has out for a moment, as on a busy machine, is waited for within the
// bound: the mount answers, so it is no silent one (a stick lost its figures and Eject so).
TEST(PathProbeOnASilentMount, AStatAnotherPlaceHasOutIsWaitedForWithinTheBound)
{
    const auto dir = TestSupport::makeScratchDir();
    SilentMount mount(dir->filePath("mnt"));
    ASSERT_TRUE(mount.mounted());
    TestSupport::ThreadGate gate;
    QFuture<PathProbe::Answers> other =
        PathProbe::probe({mount.sub()}, std::chrono::seconds(20), [&](const QString& path) {
            gate.hold();
            return PathProbe::statNow(path);
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held(); }, 20000));
    // Opened while the question below waits on the held stat.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    EXPECT_EQ(PathProbe::kindWithin(mount.sub(), std::chrono::seconds(20)), Kind::folder);
    opener.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isFinished(); }, 20000));
    EXPECT_EQ(other.result().value(mount.sub()), Kind::folder);
    EXPECT_FALSE(PathProbe::isNotAnswering(mount.sub()));
}
