/*
 * Wraps another RemoteFileSystem and hands each overridden request to it unchanged. Futures come
 * back as the inner client made them, so results, errors and timing are its own. Subclasses
 * override single requests and reach the real client through the protected m_inner.
 */
#pragma once

#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QFuture>

#include <memory>
#include <utility>

// A real client behind a test's hand: every request goes straight to `inner`; a test's client
// overrides the requests it holds back or cuts. uploadNewFile and renameDirectory keep the
// interface's defaults, so they pass through the overrides too.
class ForwardingRemoteFileSystem : public RemoteFileSystem {
public:
    // `inner` must not be null: the forwarding methods dereference it without a check.
    explicit ForwardingRemoteFileSystem(std::shared_ptr<RemoteFileSystem> inner)
        : m_inner(std::move(inner))
    {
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
    // C++ takes default arguments from the static type of the call, so the override repeats `= {}`
    // for callers that hold this class directly.
    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override
    {
        return m_inner->uploadFile(localUrl, remotePath, std::move(progress));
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

protected:
    // Set once and shared, so a subclass can copy the pointer into work on another thread and keep
    // the client alive until that work ends.
    const std::shared_ptr<RemoteFileSystem> m_inner;
};
