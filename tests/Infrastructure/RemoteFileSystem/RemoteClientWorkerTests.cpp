#include "Infrastructure/RemoteFileSystem/RemoteClientWorker.h"

#include <QDeadlineTimer>
#include <QPromise>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

// One request held on the worker, one cancelled while it waits its turn, one cancelled while it
// runs: the waiting one never runs, the running one sees the cancellation between its steps.
TEST(RemoteClientWorker, ACancelledRequestNeverRunsOrStopsBetweenItsSteps)
{
    RemoteClientWorker worker(QStringLiteral("test"), {});
    QPromise<void> gate;
    gate.start();
    worker.run([held = gate.future()]() mutable { held.waitForFinished(); });
    std::atomic<bool> waitingRan = false;
    QFuture<int> waiting = worker.runCancellable<int>([&](const RemoteClientWorker::CancelCheck&) {
        waitingRan = true;
        return 1;
    });
    std::atomic<bool> started = false;
    std::atomic<bool> sawCancel = false;
    QFuture<void> running =
        worker.runCancellable<void>([&](const RemoteClientWorker::CancelCheck& cancelled) {
            started = true;
            const QDeadlineTimer bound(30'000);
            while (!cancelled() && !bound.hasExpired())
                QThread::msleep(1);
            sawCancel = cancelled();
        });
    waiting.cancel();
    gate.finish();
    const QDeadlineTimer bound(30'000);
    while (!started && !bound.hasExpired())
        QThread::msleep(1);
    ASSERT_TRUE(started);
    running.cancel();
    worker.drain();
    EXPECT_FALSE(waitingRan);
    EXPECT_TRUE(waiting.isCanceled());
    EXPECT_TRUE(sawCancel);
}
