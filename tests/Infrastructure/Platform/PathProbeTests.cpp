#include "Infrastructure/Platform/PathProbe.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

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
}
