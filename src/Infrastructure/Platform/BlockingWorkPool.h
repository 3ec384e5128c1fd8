#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// The pool for work that mostly waits: on the disk (Trash, delete, copy, listings, attributes,
// unmount) or on the network and the user (remote sessions and transfers). Its threads are many
// and cheap, so a count of calls in flight ("four at a time") holds on any number of cores and a
// slow disk never starves the shared pool that decoding, search and sorting use.
//
// Any thread may submit. Work still running when the application object goes away is waited
// for then, as the shared pool's is.
class BlockingWorkPool {
public:
    // Threads the pool may run at once, whatever the number of cores.
    static constexpr int kMaxThreads = 32;

    // The one pool; made on first use. For `QtConcurrent::run(BlockingWorkPool::instance(), ...)`.
    static QThreadPool* instance();

    // Runs `work` on the pool. Unlike QtConcurrent::run, an error reaches the future with its
    // own type, so callers can catch their domain errors.
    template <typename Work>
    static auto run(Work&& work) -> QFuture<std::invoke_result_t<std::decay_t<Work>&>>
    {
        using Result = std::invoke_result_t<std::decay_t<Work>&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        instance()->start([promise, task = std::forward<Work>(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    task();
                else
                    promise->addResult(task());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }
};
