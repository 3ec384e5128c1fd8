#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// The pool for work that mostly waits: on the disk (Trash, delete, copy, listings, attributes,
// unmount) or on the network and the user (remote sessions and transfers). Its threads are many
// and cheap, so a count of calls in flight ("four at a time") holds on any number of cores and a
// slow disk never starves ComputePool, which decoding, search and sorting use.
//
// Any thread may submit. Work still running when the application object goes away is waited
// for then, as ComputePool's is, but at most `kQuitWait`: a call on a mount that stopped
// answering never returns, and quitting must still end the process.
class BlockingWorkPool {
public:
    // Threads the pool may run at once, whatever the number of cores.
    static constexpr int kMaxThreads = 32;
    // The longest quitting waits for work still running.
    static constexpr std::chrono::milliseconds kQuitWait{3000};

    // The one pool; made on first use. For `QtConcurrent::run(BlockingWorkPool::instance(), ...)`.
    static QThreadPool* instance();

    // Runs `work` on the pool. Unlike QtConcurrent::run, an error reaches the future with its
    // own type, so callers can catch their domain errors. The future ends on the pool: continue
    // from it through MainThread::relay.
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

    // Runs `work` on the pool and waits for it on the calling thread for at most `bound`. The
    // future is finished when the answer came in time; otherwise the caller continues from it
    // later. For the checks a main-thread call makes on a path that nearly always answers at
    // once, when the mount holding it may have stopped answering.
    template <typename Work>
    static auto runWaitingAtMost(std::chrono::milliseconds bound, Work&& work)
        -> QFuture<std::invoke_result_t<std::decay_t<Work>&>>
    {
        using Result = std::invoke_result_t<std::decay_t<Work>&>;
        struct Answer {
            std::mutex lock;
            std::condition_variable arrived;
            bool done = false;
        };
        auto answer = std::make_shared<Answer>();
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        instance()->start([promise, answer, task = std::forward<Work>(work)]() mutable {
            try {
                promise->addResult(task());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
            {
                const std::lock_guard<std::mutex> guard(answer->lock);
                answer->done = true;
            }
            answer->arrived.notify_all();
        });
        std::unique_lock<std::mutex> guard(answer->lock);
        answer->arrived.wait_for(guard, bound, [&] { return answer->done; });
        return future;
    }
};
