#pragma once

#include "Features/RemoteBrowser/ForwardingRemoteFileSystem.h"
#include "Support/ThreadGate.h"

#include <QFuture>
#include <QMutex>
#include <QtConcurrent>

#include <memory>
#include <utility>

// A real client whose next upload the test holds back once its bytes are on the server, so that
// something can happen there (another client makes the target) before the upload is reported
// done and the engine goes on. Everything else goes straight to the real client; any thread.
class HeldUploadRemoteFileSystem : public ForwardingRemoteFileSystem {
public:
    explicit HeldUploadRemoteFileSystem(std::shared_ptr<RemoteFileSystem> inner)
        : ForwardingRemoteFileSystem(std::move(inner))
    {
    }
    // A held upload never outlives the test that forgot to let it go.
    ~HeldUploadRemoteFileSystem() override
    {
        QMutexLocker lock(&m_mutex);
        for (const auto& gate : m_gates)
            gate->open();
    }

    // The next upload waits, once sent, until the returned gate opens; held() says it arrived.
    std::shared_ptr<TestSupport::ThreadGate> holdNextUpload()
    {
        QMutexLocker lock(&m_mutex);
        m_next = std::make_shared<TestSupport::ThreadGate>();
        m_gates.append(m_next);
        return m_next;
    }

    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override
    {
        std::shared_ptr<TestSupport::ThreadGate> gate;
        {
            QMutexLocker lock(&m_mutex);
            gate = std::exchange(m_next, nullptr);
        }
        QFuture<void> sent = m_inner->uploadFile(localUrl, remotePath, std::move(progress));
        if (!gate)
            return sent;
        return QtConcurrent::run([sent, gate]() mutable {
            sent.waitForFinished();
            gate->hold();
        });
    }

private:
    QMutex m_mutex;
    std::shared_ptr<TestSupport::ThreadGate> m_next;
    QList<std::shared_ptr<TestSupport::ThreadGate>> m_gates;
};
