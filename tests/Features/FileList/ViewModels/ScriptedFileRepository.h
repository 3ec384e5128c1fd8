#pragma once

#include "Domain/Models/FileSystemError.h"
#include "Domain/Repositories/FileSystemRepositoryProtocol.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"

#include <QMutex>
#include <QPromise>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <cerrno>

// The real local repository with scripted faults and gates: chosen items fail, and Trash calls or
// listings can be held until the test releases them. Held calls wait on a pool of their own, so
// the shared pool stays free for the real work.
class ScriptedFileRepository final : public FileSystemRepositoryProtocol {
public:
    explicit ScriptedFileRepository(const QString& trashPath)
        : m_real(FreedesktopTrash(trashPath))
    {
        m_pool.setMaxThreadCount(32);
    }
    ~ScriptedFileRepository() override
    {
        trashGate.release(1000);
        listingGate.release(1000);
        removeGate.release(1000);
        m_pool.waitForDone();
    }

    // Set before the calls they affect.
    QSet<QUrl> failTrash;
    QSet<QUrl> failMove;
    QSet<QUrl> failRemove;
    std::atomic<bool> holdTrash{false};
    std::atomic<bool> holdListing{false};
    std::atomic<bool> holdRemove{false};
    QSemaphore trashGate;
    QSemaphore listingGate;
    QSemaphore removeGate;
    std::atomic<int> trashCalls{0};
    std::atomic<int> listingCalls{0};

    QFuture<QList<FileItem>> contents(const QUrl& folder, bool includeHidden) override
    {
        return later([this, folder, includeHidden] {
            ++listingCalls;
            if (holdListing)
                listingGate.acquire();
            return m_real.contents(folder, includeHidden).result();
        });
    }
    QFuture<void> createDirectory(const QUrl& url) override { return m_real.createDirectory(url); }
    QFuture<void> createFile(const QUrl& url) override { return m_real.createFile(url); }
    QFuture<std::optional<QUrl>> moveToTrash(const QUrl& url) override
    {
        return later([this, url] {
            ++trashCalls;
            if (holdTrash)
                trashGate.acquire();
            if (failTrash.contains(url))
                throw FileSystemError(FileSystemError::Case::permissionDenied, url.toLocalFile(),
                                      EACCES);
            return m_real.moveToTrash(url).result();
        });
    }
    QFuture<void> move(const QUrl& source, const QUrl& destination) override
    {
        return later([this, source, destination] {
            if (failMove.contains(source))
                throw FileSystemError(FileSystemError::Case::permissionDenied, source.toLocalFile(),
                                      EACCES);
            m_real.move(source, destination).waitForFinished();
        });
    }
    QFuture<void> removeItem(const QUrl& url) override
    {
        return later([this, url] {
            if (holdRemove)
                removeGate.acquire();
            if (failRemove.contains(url))
                throw FileSystemError(FileSystemError::Case::permissionDenied, url.toLocalFile(),
                                      EACCES);
            m_real.removeItem(url).waitForFinished();
        });
    }
    QFuture<void> copy(const QUrl& source, const QUrl& destination) override
    {
        return m_real.copy(source, destination);
    }
    QFuture<QUrl> rename(const QUrl& url, const QString& newName) override
    {
        return m_real.rename(url, newName);
    }
    QFuture<void> createSymbolicLink(const QUrl& linkURL, const QUrl& targetURL) override
    {
        return m_real.createSymbolicLink(linkURL, targetURL);
    }

private:
    // Runs `work` on the own pool; its error reaches the future with its own type.
    template <typename Work> auto later(Work work) -> QFuture<std::invoke_result_t<Work&>>
    {
        using Result = std::invoke_result_t<Work&>;
        auto promise = std::make_shared<QPromise<Result>>();
        promise->start();
        QFuture<Result> future = promise->future();
        m_pool.start([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    FileSystemRepository m_real;
    QThreadPool m_pool;
};
