#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QFutureInterface>
#include <QFutureWatcher>
#include <QThread>

#include <exception>
#include <type_traits>
#include <utility>

namespace MainThread {

namespace Detail {

// Gives `target` what the finished `source` ended with (its results, its error with its own
// type, or its cancel) and finishes it, here.
template <typename T> void settle(QFutureInterface<T>& target, QFuture<T> source)
{
    // Waiting on a finished future takes its lock, so all it ended with is seen here.
    std::exception_ptr failure;
    try {
        source.waitForFinished();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        target.reportException(failure);
    } else if (source.isCanceled()) {
        target.reportCanceled();
    } else if constexpr (!std::is_void_v<T>) {
        static_assert(std::is_copy_constructible_v<T>, "a relayed future's results are copied");
        target.reportResults(source.results());
    }
    target.reportFinished();
}

} // namespace Detail

// A future that ends as `future` ends (same results, same error, same cancel) but is finished on
// the main thread, so continuations attached to it on the main thread run exactly once.
//
// Attach `then`, `onFailed`, `onCanceled` (and return futures to `unwrap`) on the main thread only
// to futures the main thread finishes: a future of a worker (SerialQueue, BlockingWorkPool,
// QtConcurrent::run, a sync continuation of one) goes through here first. Qt 6.4 runs a
// continuation a second time, from its moved-from promise, when it is attached just as another
// thread finishes the future: the finishing thread then crashes in reportStarted(), or the main
// thread does for a continuation with a context. A QFutureWatcher sees the end under the future's
// own lock, so it never misses it nor sees it twice.
//
// A finished `future` is relayed at once; otherwise one event-loop turn after it ends. Cancelling
// the returned future does not reach `future`: keep `future` to cancel the work. Main thread only.
template <typename T> QFuture<T> relay(const QFuture<T>& future)
{
    Q_ASSERT(QCoreApplication::instance()
             && QThread::currentThread() == QCoreApplication::instance()->thread());
    QFutureInterface<T> relayed;
    relayed.reportStarted();
    QFuture<T> result = relayed.future();
    if (future.isFinished()) {
        Detail::settle(relayed, future);
        return result;
    }
    auto* watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, relayed]() mutable {
                         watcher->deleteLater();
                         Detail::settle(relayed, watcher->future());
                     });
    watcher->setFuture(future);
    return result;
}

} // namespace MainThread
