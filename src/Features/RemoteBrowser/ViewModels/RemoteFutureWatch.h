#pragma once

#include "Domain/Models/FileTransferError.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QUnhandledException>

#include <exception>
#include <memory>
#include <utility>

// Main-thread continuations for the remote browser's futures: the handler runs once the future
// has finished, failed or been cancelled, whatever thread finished it.
namespace RemoteFutureWatch {

// The error a finished future carries (a cancelled one as FileTransferError::cancelled); null on
// success. Errors that QtConcurrent wrapped come back as they were thrown.
template <typename T> std::exception_ptr errorOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& wrapped) {
        return wrapped.exception() ? wrapped.exception() : std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
    if (future.isCanceled())
        return std::make_exception_ptr(FileTransferError::cancelled());
    return nullptr;
}

// Calls `handler(future)` on the main thread when `future` is done. Main thread only.
template <typename T, typename Handler> void whenDone(const QFuture<T>& future, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, handler = std::move(handler)]() mutable {
                         watcher->deleteLater();
                         handler(watcher->future());
                     });
    watcher->setFuture(future);
}

// A started promise for an operation's own "finished" future.
inline std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

inline QFuture<void> finishedFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace RemoteFutureWatch
