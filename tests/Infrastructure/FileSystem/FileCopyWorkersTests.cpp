#include "Infrastructure/FileSystem/FileCopyWorkers.h"

#include "Infrastructure/Platform/PosixError.h"
#include "Support/ThreadGate.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

// A large file never waits behind small ones: with every small-file thread held and many more
// small files queued, a large file queued after them all is copied.
TEST(FileCopyWorkers, ALargeFileRunsWhileSmallFilesWaitForAThread)
{
    TestSupport::ThreadGate gate;
    std::atomic<int> smallDone = 0;
    std::atomic<bool> largeDone = false;
    FileCopyWorkers workers(2, 1);
    for (int i = 0; i < 100; ++i)
        workers.run([&] {
            gate.hold();
            ++smallDone;
        });
    workers.run([&] { largeDone = true; }, FileCopyWorkers::Lane::largeFiles);

    const bool large = QTest::qWaitFor([&] { return largeDone.load(); }, 20'000);
    const int smallWhenLargeDone = smallDone;
    gate.open();
    workers.wait();
    EXPECT_TRUE(large);
    EXPECT_EQ(smallWhenLargeDone, 0);
    EXPECT_EQ(smallDone, 100);
}

// The first failure, in either lane, passes over what the other lane has not started yet, and
// `wait` rethrows it.
TEST(FileCopyWorkers, AFailureInOneLaneStopsWhatWaitsInTheOther)
{
    TestSupport::ThreadGate gate;
    std::atomic<bool> laterLargeRan = false;
    FileCopyWorkers workers(1, 1);
    workers.run([&] { gate.hold(); }, FileCopyWorkers::Lane::largeFiles);
    workers.run([&] { laterLargeRan = true; }, FileCopyWorkers::Lane::largeFiles);
    workers.run([] { throw PosixError{EIO}; });

    const bool failed = QTest::qWaitFor([&] { return workers.failed(); }, 20'000);
    gate.open();
    std::optional<int> error;
    try {
        workers.wait();
    } catch (const PosixError& thrown) {
        error = thrown.errorNumber();
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(error, std::optional(EIO));
    EXPECT_FALSE(laterLargeRan);
}
