#pragma once

#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"
#include "Support/ThreadGate.h"

#include <QFuture>
#include <QMutex>
#include <QtConcurrent>

#include <memory>
#include <utility>

// A real client whose next upload the test holds back once its bytes are on the server, so that
// something can happen there (another client makes the target) before the upload is reported
// done and the engine goes on. Everything else goes straight to the real client; any thread.
class HeldUploadRemoteFileSystem : public RemoteFileSystem {
public:
    explicit HeldUploadRemoteFileSystem(std::shared_ptr<RemoteFileSystem> inner)
        : m_inner(std::move(inner))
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

    QFuture<void> connect() override { return m_inner->connect(); }
    QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) override
    {
        return m_inner->listDirectory(path);
    }
    QFuture<QString> homeDirectory() override { return m_inner->homeDirectory(); }
    QFuture<void> disconnect() override { return m_inner->disconnect(); }
    QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                               RemoteByteProgress progress = {}) override
    {
        return m_inner->downloadFile(remotePath, localUrl, std::move(progress));
    }
    bool uploadsAreAtomic() const override { return m_inner->uploadsAreAtomic(); }
    QFuture<bool> entryExists(const QString& path) override { return m_inner->entryExists(path); }
    QFuture<std::optional<qint64>> fileSize(const QString& path) override
    {
        return m_inner->fileSize(path);
    }
    QFuture<void> deleteFile(const QString& path) override { return m_inner->deleteFile(path); }
    QFuture<void> createDirectory(const QString& path) override
    {
        return m_inner->createDirectory(path);
    }
    QFuture<void> rename(const QString& from, const QString& to) override
    {
        return m_inner->rename(from, to);
    }
    QFuture<void> renameReplacing(const QString& from, const QString& to) override
    {
        return m_inner->renameReplacing(from, to);
    }

private:
    const std::shared_ptr<RemoteFileSystem> m_inner;
    QMutex m_mutex;
    std::shared_ptr<TestSupport::ThreadGate> m_next;
    QList<std::shared_ptr<TestSupport::ThreadGate>> m_gates;
};
