/*
 * Shared helpers for the tests of the remote tab: they build a connection and the model's
 * dependencies, wait for its futures and read back logs and files. A test passes makeConnection()
 * and testDependencies() to the model's constructor, with its own client factory, and then wraps
 * each operation in await(). The helpers keep no state between calls.
 */
#pragma once

#include "Domain/Models/RemoteConnection.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QTest>
#include <QUuid>

#include <memory>

namespace RemoteBrowserTestSupport {

// Waits for `future` while the main thread's event loop runs (the model continues there).
template <typename T> bool await(const QFuture<T>& future, int timeoutMs = 60'000)
{
    // A timeout gives false rather than a test failure, so callers put the call in ASSERT_TRUE.
    // Blocking on the future instead would stop the event loop that the model needs to finish it.
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// Fresh UUIDs are drawn on each call, so two connections to the same server and user are still
// different ones.
inline std::unique_ptr<RemoteConnection> makeConnection(const QString& protocolRaw,
                                                        const QString& server, qint64 port,
                                                        const QString& username,
                                                        const std::optional<QString>& remotePath)
{
    return std::make_unique<RemoteConnection>(
        QUuid::createUuid(), QStringLiteral("Test server"), protocolRaw, server, port, username,
        QUuid::createUuid().toString(QUuid::WithoutBraces), remotePath, std::nullopt, std::nullopt,
        0, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, std::nullopt);
}

// A model whose secret comes from the test instead of the keyring; pauses are short.
inline RemoteBrowserViewModel::Dependencies testDependencies(
    const QString& secret, const QString& dragOutFolder,
    std::function<std::shared_ptr<RemoteFileSystem>(const RemoteConnection&, const QString&,
                                                    RemoteServerMessageHandler)>
        makeClient = {})
{
    RemoteBrowserViewModel::Dependencies deps;
    // The future is ready at once and the requested key is ignored, so any connection gets the
    // same secret.
    deps.loadSecret = [secret](const QString&) {
        return QtFuture::makeReadyFuture(std::optional<QString>(secret));
    };
    deps.makeClient = std::move(makeClient);
    deps.pasteboardURLs = [] { return QList<QUrl>(); };
    deps.dragOutFolder = dragOutFolder;
    for (auto& pause : deps.transferTimings.retryPauses)
        pause = std::chrono::milliseconds(1);
    deps.transferTimings.afterFile = std::chrono::milliseconds(0);
    deps.transferTimings.beforeRetryPass = std::chrono::milliseconds(1);
    deps.transferTimings.afterRetryEntry = std::chrono::milliseconds(0);
    return deps;
}

inline QStringList messages(const RemoteActivityLog& log)
{
    QStringList lines;
    for (const auto& entry : log.entries())
        lines.append(entry.message);
    return lines;
}

inline QByteArray readAll(const QString& path)
{
    // A missing file reads as empty, so comparing with a non-empty text also proves that the file
    // exists.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace RemoteBrowserTestSupport
