#include "Infrastructure/Platform/FutureWait.h"

#include "Domain/Models/FileTransferError.h"

#include <QPromise>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// A worker waits for another's future: it goes on once the future ends, whatever it ended with,
// and gives up as soon as it is told to, while the future still runs.
TEST(FutureWait, GoesOnWhenTheFutureEndsAndGivesUpWhenTold)
{
    QThreadPool pool;
    const auto waitOnWorker = [&](QFuture<void> future, std::function<bool()> stop) {
        return QtConcurrent::run(&pool,
                                 [future, stop] { return FutureWait::until(future, stop, 1ms); });
    };

    QPromise<void> ending;
    ending.start();
    std::atomic<int> asked{0};
    QFuture<bool> waited = waitOnWorker(ending.future(), [&] { return ++asked > 1000000; });
    // The worker is waiting when it has been asked twice: before its loop and on a tick of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked >= 2; }, 10000));
    ending.finish();
    EXPECT_TRUE(waited.result());

    QPromise<void> failing;
    failing.start();
    failing.setException(std::make_exception_ptr(FileTransferError::cancelled()));
    failing.finish();
    EXPECT_TRUE(waitOnWorker(failing.future(), [] { return false; }).result());

    QPromise<void> never;
    never.start();
    std::atomic<int> asks{0};
    EXPECT_FALSE(waitOnWorker(never.future(), [&] { return ++asks == 3; }).result());
    EXPECT_EQ(asks, 3);
    EXPECT_FALSE(never.future().isFinished());
    never.finish();
}
