#include "Common/Utilities/BatchItemRunner.h"
#include "Domain/Models/FileTransferProgress.h"

#include <QPromise>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <variant>

namespace {

using AsyncRunner = BatchItemRunner<int, std::monostate>;

// Calls that stay pending until the test settles them, one promise per item.
struct PendingCalls {
    std::map<int, std::shared_ptr<QPromise<std::monostate>>> open;
    int mostOpen = 0;

    QFuture<std::monostate> start(int item)
    {
        auto promise = std::make_shared<QPromise<std::monostate>>();
        promise->start();
        open[item] = promise;
        mostOpen = std::max(mostOpen, int(open.size()));
        return promise->future();
    }
    void settle(int item, bool fail = false)
    {
        auto promise = open.at(item);
        open.erase(item);
        if (fail)
            promise->setException(std::make_exception_ptr(std::runtime_error("refused")));
        else
            promise->addResult(std::monostate{});
        promise->finish();
    }
};

} // namespace

TEST(BatchItemRunnerAsync, KeepsFourCallsPendingStartsInOrderAndHandlesEveryResult)
{
    FileTransferProgress progress;
    progress.start(6);
    PendingCalls calls;
    QList<int> handled;
    QList<bool> succeeded;
    QFuture<void> done = AsyncRunner::runAsync(
        {0, 1, 2, 3, 4, 5}, &progress, {}, [&](const int& item) { return calls.start(item); },
        [](const int& item) { return QString::number(item); },
        [&](const AsyncRunner::Result& result) {
            handled << result.item;
            succeeded << result.outcome.has_value();
        });

    EXPECT_EQ(calls.open.size(), 4u);
    calls.settle(2, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.open.count(4) == 1; }, 5000));
    calls.settle(0);
    calls.settle(1);
    calls.settle(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.open.size() == 2; }, 5000));
    calls.settle(5);
    calls.settle(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));

    EXPECT_EQ(calls.mostOpen, 4);
    EXPECT_EQ(handled, (QList<int>{2, 0, 1, 3, 5, 4}));
    EXPECT_EQ(succeeded, (QList<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(progress.completed(), 6);
}

TEST(BatchItemRunnerAsync, ACancelStopsFurtherStartsButPendingCallsAreHandled)
{
    FileTransferProgress progress;
    progress.start(6);
    PendingCalls calls;
    int handled = 0;
    QFuture<void> done = AsyncRunner::runAsync(
        {0, 1, 2, 3, 4, 5}, &progress, {}, [&](const int& item) { return calls.start(item); },
        [](const int& item) { return QString::number(item); },
        [&](const AsyncRunner::Result&) { ++handled; });
    progress.cancel();
    for (int item = 0; item < 4; ++item)
        calls.settle(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    EXPECT_EQ(handled, 4);
    EXPECT_TRUE(calls.open.empty());
}
