#include "Domain/Support/AppError.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Support/FinishHold.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPromise>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class RelayedError : public AppError {
public:
    QString localizationKey() const override { return QStringLiteral("relayed.error"); }
    QString description() const override { return QStringLiteral("relayed failure"); }
};

} // namespace

// A worker finishes its future while the main thread attaches a continuation: held by the test
// just after the future became finished and before the worker ran its continuations. Attached to
// the future itself, Qt 6.4 runs such a continuation twice and the second run crashes (the worker
// for a plain continuation, the main thread for one with a context). The relay waits for the
// future's lock, which the held worker has, so another thread lets the worker go meanwhile.
TEST(MainThreadRelay, AContinuationAttachedWhileAWorkerFinishesTheFutureRunsOnce)
{
    for (const bool withContext : {true, false}) {
        SCOPED_TRACE(withContext ? "with a context" : "plain");
        QThreadPool pool;
        auto promise = std::make_shared<QPromise<void>>();
        QFuture<void> future = promise->future();
        promise->start();
        int runs = 0;
        {
            TestSupport::FinishHold hold(future);
            pool.start([promise] { promise->finish(); });
            ASSERT_TRUE(hold.waitUntilHeld(20000));
            ASSERT_TRUE(future.isFinished());
            std::thread releaser([&hold] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                hold.release();
            });
            QObject context;
            const auto count = [&runs] { ++runs; };
            if (withContext)
                MainThread::relay(future).then(&context, count);
            else
                MainThread::relay(future).then(count);
            releaser.join();
            ASSERT_TRUE(pool.waitForDone(20000));
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(runs, 1);
    }
}

// What a relayed future ends with, whether the worker had finished before the relay or after.
TEST(MainThreadRelay, EndsWithTheResultsTheErrorOrTheCancelOfTheWorkersFuture)
{
    enum class End { value, error, cancel };
    for (const End end : {End::value, End::error, End::cancel}) {
        for (const bool finishedFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(end) << (finishedFirst ? " before" : " after"));
            QThreadPool pool;
            auto promise = std::make_shared<QPromise<int>>();
            promise->start();
            QFuture<int> future = promise->future();
            const auto work = [promise, end] {
                if (end == End::value)
                    promise->addResult(42);
                else if (end == End::error)
                    promise->setException(std::make_exception_ptr(RelayedError()));
                else
                    promise->future().cancel();
                promise->finish();
            };
            if (finishedFirst) {
                pool.start(work);
                ASSERT_TRUE(pool.waitForDone(20000));
            }
            QFuture<int> relayed = MainThread::relay(future);
            if (!finishedFirst)
                pool.start(work);
            ASSERT_TRUE(QTest::qWaitFor([&] { return relayed.isFinished(); }, 20000));

            EXPECT_EQ(relayed.isCanceled(), end != End::value);
            if (end == End::value) {
                EXPECT_EQ(relayed.results(), QList<int>{42});
            } else if (end == End::error) {
                EXPECT_THROW(relayed.waitForFinished(), RelayedError);
            }
            ASSERT_TRUE(pool.waitForDone(20000));
        }
    }
}
