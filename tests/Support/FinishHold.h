#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QThread>

#include <functional>
#include <memory>

namespace TestSupport {

class HoldingDispatcher;

// Holds the thread that finishes a future just after the future became finished and before its
// continuations run: the moment at which a continuation attached on another thread races the end.
// A watcher of the future lives in a thread of its own whose event dispatcher holds whoever wakes
// it; finishing the future wakes it with the "finished" call-out.
//
// Destroy it before the future's last copy; the held thread goes on when it is released or
// destroyed.
class FinishHold {
public:
    template <typename T>
    explicit FinishHold(const QFuture<T>& future)
        : FinishHold([future] { return future.isFinished(); })
    {
        auto* watcher = new QFutureWatcher<T>;
        adopt(watcher);
        watcher->setFuture(future);
        arm();
    }
    ~FinishHold();
    FinishHold(const FinishHold&) = delete;
    FinishHold& operator=(const FinishHold&) = delete;

    // Whether the finishing thread arrived within `timeoutMs`.
    bool waitUntilHeld(int timeoutMs);
    void release();

private:
    explicit FinishHold(std::function<bool()> isFinished);
    void adopt(QFutureWatcherBase* watcher);
    void arm();

    QThread m_watcherThread;
    HoldingDispatcher* m_dispatcher;
    std::unique_ptr<QFutureWatcherBase> m_watcher;
};

} // namespace TestSupport
