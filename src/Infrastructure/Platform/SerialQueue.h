#pragma once

#include <QFuture>
#include <QPromise>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// One worker thread that runs submitted work in submission order, one piece at a time: the
// serialised worker of a service ("co.quenby.Tessaplume.<purpose>"). Any thread may submit.
// An exception thrown by the work reaches the future unchanged (its original type), so callers
// can catch their domain errors. Destroying the queue waits for the work already submitted.
// The futures end on the worker: continue from them through MainThread::relay.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return m_label; }

    // Runs `work` on the worker after everything submitted before; O(1) for the caller.
    template <typename Work>
    auto async(Work&& work) -> QFuture<std::invoke_result_t<std::decay_t<Work>&>>
    {
        using Result = std::invoke_result_t<std::decay_t<Work>&>;
        auto promise = std::make_shared<QPromise<Result>>();
        auto task = std::make_shared<std::decay_t<Work>>(std::forward<Work>(work));
        QFuture<Result> future = promise->future();
        promise->start();
        m_pool.start([promise, task] {
            try {
                if constexpr (std::is_void_v<Result>)
                    (*task)();
                else
                    promise->addResult((*task)());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Blocks until every piece of work submitted so far has run. For shutdown and tests only.
    void drain();

private:
    QString m_label;
    QThreadPool m_pool;
};
