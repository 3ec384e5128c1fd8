#pragma once

#include "Features/RemoteBrowser/ForwardingRemoteFileSystem.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent>

#include <atomic>
#include <functional>
#include <memory>

// A real client with a hand on its uploads, for tests that cut an upload half-way: once an upload
// has sent `cutAfter` bytes, `cut` runs once on the client's worker (it kills the server or the
// connection) before the upload can go on; every upload after that waits until the test calls
// `reopen()` (the server is back), so that the engine's retries meet the server the test means.
class CuttingRemoteFileSystem : public ForwardingRemoteFileSystem {
public:
    CuttingRemoteFileSystem(std::shared_ptr<RemoteFileSystem> inner, qint64 cutAfter,
                            std::function<void()> cut)
        : ForwardingRemoteFileSystem(std::move(inner))
        , m_cutAfter(cutAfter)
        , m_cut(std::move(cut))
    {
        m_reopened.start();
    }
    ~CuttingRemoteFileSystem() override { reopen(); }

    bool wasCut() const { return m_wasCut; }
    // Whether an upload after the cut waits for reopen(): the engine has dealt with the cut one.
    bool holdsAnUpload() const { return m_held; }
    void reopen()
    {
        if (!m_reopenedOnce.exchange(true))
            m_reopened.finish();
    }

    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override
    {
        if (!m_wasCut) {
            return m_inner->uploadFile(localUrl, remotePath,
                                       [this, progress](qint64 sent, std::optional<qint64> total) {
                                           if (sent >= m_cutAfter && !m_wasCut.exchange(true))
                                               m_cut();
                                           if (progress)
                                               progress(sent, total);
                                       });
        }
        m_held = true;
        auto inner = m_inner;
        QFuture<void> reopened = m_reopened.future();
        return QtConcurrent::run([inner, reopened, localUrl, remotePath, progress]() mutable {
            reopened.waitForFinished();
            inner->uploadFile(localUrl, remotePath, progress).waitForFinished();
        });
    }

private:
    const qint64 m_cutAfter;
    const std::function<void()> m_cut;
    std::atomic<bool> m_wasCut = false;
    std::atomic<bool> m_held = false;
    std::atomic<bool> m_reopenedOnce = false;
    QPromise<void> m_reopened;
};
