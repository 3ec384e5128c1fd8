#pragma once

#include "Domain/Models/FileSystemError.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Helpers of the file-command tests of the list model: a model over a real folder, waiting
// without blocking the event loop, and a repository that fails chosen calls.
namespace FileCommandTestSupport {

// Pumps events until `done` holds; false after `timeoutMs`.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

template <typename T> void await(QFuture<T> future, int timeoutMs = 5000)
{
    ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }, timeoutMs));
}

// Pumps events for `ms` whatever happens.
inline void pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

inline QUrl urlOf(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

inline QStringList names(const QList<FileItem>& items)
{
    QStringList result;
    for (const FileItem& item : items)
        result.append(item.name);
    return result;
}

// The real repository, except that links to `failingLinkTargets` and renames fail as told.
class ScriptedRepository final : public FileSystemRepositoryProtocol {
public:
    QSet<QString> failingLinkTargets;

    QFuture<QList<FileItem>> contents(const QUrl& folder, bool includeHidden) override
    {
        return m_real.contents(folder, includeHidden);
    }
    QFuture<void> createDirectory(const QUrl& url) override { return m_real.createDirectory(url); }
    QFuture<void> createFile(const QUrl& url) override { return m_real.createFile(url); }
    QFuture<std::optional<QUrl>> moveToTrash(const QUrl& url) override
    {
        return m_real.moveToTrash(url);
    }
    QFuture<void> move(const QUrl& source, const QUrl& destination) override
    {
        return m_real.move(source, destination);
    }
    QFuture<void> removeItem(const QUrl& url) override { return m_real.removeItem(url); }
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
        if (failingLinkTargets.contains(targetURL.toLocalFile()))
            return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(
                FileSystemError(FileSystemError::Case::permissionDenied, linkURL.toLocalFile())));
        return m_real.createSymbolicLink(linkURL, targetURL);
    }

private:
    FileSystemRepository m_real;
};

} // namespace FileCommandTestSupport
