#pragma once

#include "Common/Utilities/ThrottledAdvance.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QCoreApplication>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QtConcurrent>

#include <exception>
#include <expected>
#include <functional>
#include <memory>

// One finished item of a batch: the item and the value of its file-system call, or the error
// that call raised.
template <typename Item, typename Value> struct BatchItemResult {
    Item item;
    std::expected<Value, std::exception_ptr> outcome;
};

// Runs one file-system call per item of a list (Trash, put back, delete): at most four calls in
// flight on the blocking-work pool (so on any number of cores), started strictly in list order, a
// new one as soon as one ends. Each result is handled on the main thread in the order the calls
// finish, after the next item has started, and counted once into the job's progress through a
// ThrottledAdvance.
//
// Start from the main thread. A cancel of the job's progress stops further starts when
// `stopsOnCancel`; calls already running always finish and are handled.
template <typename Item, typename Value> class BatchItemRunner {
public:
    using Result = BatchItemResult<Item, Value>;
    using Call = std::function<Value(const Item&)>;
    // A call that returns at once and does its work elsewhere (a repository's future).
    using AsyncCall = std::function<QFuture<Value>(const Item&)>;
    using NameOf = std::function<QString(const Item&)>;
    using Handle = std::function<void(const Result&)>;

    struct Settings {
        bool stopsOnCancel = true;
        int inFlight = 4;
        std::chrono::milliseconds throttle = std::chrono::milliseconds(100);
        ThrottledAdvance::Clock clock = &std::chrono::steady_clock::now;
    };

    // Runs `call` for every item (off the main thread), publishes each under `nameOf(item)` and
    // passes its result to `handle` (main thread). The future ends after the last result was
    // handled and the progress flushed.
    static QFuture<void> run(QList<Item> items, FileTransferProgress* progress, Settings settings,
                             Call call, NameOf nameOf, Handle handle)
    {
        Launch launch = [call = std::move(call)](const Item& item) {
            return MainThread::relay(QtConcurrent::run(BlockingWorkPool::instance(), [call, item] {
                try {
                    return Result{item, call(item)};
                } catch (...) {
                    return Result{item, std::unexpected(std::current_exception())};
                }
            }));
        };
        return start(std::move(items), progress, settings, std::move(launch), std::move(nameOf),
                     std::move(handle));
    }

    // As `run`, for a call that already works off the main thread and returns a future; at most
    // `inFlight` of its futures are pending at once. Blocks no pool thread while they wait. The
    // call's futures may end on any thread.
    static QFuture<void> runAsync(QList<Item> items, FileTransferProgress* progress,
                                  Settings settings, AsyncCall call, NameOf nameOf, Handle handle)
    {
        Launch launch = [call = std::move(call)](const Item& item) {
            QFuture<Value> pending;
            try {
                pending = call(item);
            } catch (...) {
                return QtFuture::makeReadyFuture(
                    Result{item, std::unexpected(std::current_exception())});
            }
            return MainThread::relay(pending).then([item](QFuture<Value> finished) {
                try {
                    return Result{item, finished.result()};
                } catch (...) {
                    return Result{item, std::unexpected(std::current_exception())};
                }
            });
        };
        return start(std::move(items), progress, settings, std::move(launch), std::move(nameOf),
                     std::move(handle));
    }

private:
    // Starts one call; its future ends on the main thread.
    using Launch = std::function<QFuture<Result>(const Item&)>;

    static QFuture<void> start(QList<Item> items, FileTransferProgress* progress, Settings settings,
                               Launch launch, NameOf nameOf, Handle handle)
    {
        auto state = std::make_shared<State>(
            State{std::move(items),
                  settings.stopsOnCancel,
                  settings.inFlight,
                  progress->cancellation(),
                  ThrottledAdvance(progress, settings.throttle, settings.clock),
                  std::move(launch),
                  std::move(nameOf),
                  std::move(handle),
                  0,
                  0,
                  {}});
        state->done.start();
        QFuture<void> future = state->done.future();
        for (int i = 0; i < state->inFlight; ++i)
            addNext(state);
        if (state->running == 0)
            finish(state);
        return future;
    }

    struct State {
        QList<Item> items;
        bool stopsOnCancel;
        int inFlight;
        std::shared_ptr<TransferCancellation> cancellation;
        ThrottledAdvance advance;
        Launch launch;
        NameOf nameOf;
        Handle handle;
        qsizetype next;
        int running;
        QPromise<void> done;
    };

    static void addNext(const std::shared_ptr<State>& state)
    {
        if (state->stopsOnCancel && state->cancellation->flag())
            return;
        if (state->next == state->items.size())
            return;
        const Item item = state->items[state->next++];
        ++state->running;
        state->launch(item).then(QCoreApplication::instance(), [state](const Result& result) {
            --state->running;
            addNext(state);
            state->advance.advance(state->nameOf(result.item));
            state->handle(result);
            if (state->running == 0)
                finish(state);
        });
    }

    static void finish(const std::shared_ptr<State>& state)
    {
        state->advance.flush();
        state->done.finish();
    }
};
