#pragma once

#include "Domain/Models/FileTransferError.h"
#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// What the SFTP, FTP and S3 clients share around their protocol: the one worker each runs its
// requests on ("co.quenby.Tessaplume.<protocol>.<uuid>"), one at a time in call order, so that
// no caller ever blocks; the caller's cancellation of a request; and the client's activity lines
// for its owner. Any thread may submit; the work runs on the worker.
class RemoteClientWorker {
public:
    // Whether the caller has cancelled the future of the request now running.
    using CancelCheck = std::function<bool()>;

    // `protocol` names the worker ("sftp", "ftp", "s3"); `onMessage` may be empty.
    RemoteClientWorker(const QString& protocol, RemoteServerMessageHandler onMessage);

    // Runs `work` after everything submitted before; what it throws reaches the future unchanged.
    template <typename Work> auto run(Work&& work)
    {
        return m_queue.async(std::forward<Work>(work));
    }

    // As run(), for requests the caller may give up: a future cancelled before its turn fails
    // with FileTransferError::cancelled and never reaches the server; `work` (called with a
    // CancelCheck, returning `Result`) reads the check between its steps.
    template <typename Result, typename Work> QFuture<Result> runCancellable(Work work)
    {
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        m_queue.async([promise, work = std::move(work)]() mutable {
            try {
                if (promise->isCanceled())
                    throw FileTransferError::cancelled();
                const CancelCheck cancelled = [promise] { return promise->isCanceled(); };
                if constexpr (std::is_void_v<Result>)
                    work(cancelled);
                else
                    promise->addResult(work(cancelled));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Hands an activity line to the client's owner; nothing without a handler. Any thread.
    void message(const QString& text, RemoteActivityLog::Level level) const;

    // Blocks until everything submitted so far has run: for the client's destructor.
    void drain() { m_queue.drain(); }

private:
    const RemoteServerMessageHandler m_onMessage;
    SerialQueue m_queue;
};
