/*
 * Holds folder listings open until a test ends them, so that results can arrive late, out of order
 * or as errors. A call to contents stores a started promise in listings, in call order, and hands
 * its future to the caller. The test then picks an entry and calls succeed or fail on it, which
 * completes that future. Calls other than contents go to one template that returns an already
 * failed future.
 */
#pragma once

#include "Domain/Models/FileSystemError.h"
#include "Domain/Repositories/FileSystemRepositoryProtocol.h"

#include <QPromise>

#include <memory>

// A repository whose listings finish when the test says so, in any order. The single-item
// operations are not used by the loading tests and fail at once.
class ControlledFileSystemRepository final : public FileSystemRepositoryProtocol {
public:
    struct Listing {
        QUrl folder;
        bool includeHidden = false;
        // Shared because QPromise can't be copied, while a Listing is copied into the list; both
        // copies then complete the same future.
        std::shared_ptr<QPromise<QList<FileItem>>> promise;

        void succeed(const QList<FileItem>& items) const
        {
            // The result goes in before finish, since a finished promise takes no more results.
            promise->addResult(items);
            promise->finish();
        }
        void fail(const FileSystemError& error) const
        {
            promise->setException(std::make_exception_ptr(error));
            promise->finish();
        }
    };

    QList<Listing> listings;

    QFuture<QList<FileItem>> contents(const QUrl& folder, bool includeHidden) override
    {
        Listing listing{folder, includeHidden, std::make_shared<QPromise<QList<FileItem>>>()};
        // Started by hand because no QtConcurrent call does it here; the caller sees a running
        // future until the test ends the listing.
        listing.promise->start();
        listings.append(listing);
        return listing.promise->future();
    }
    QFuture<void> createDirectory(const QUrl& url) override { return unused<void>(url); }
    QFuture<void> createFile(const QUrl& url) override { return unused<void>(url); }
    QFuture<std::optional<QUrl>> moveToTrash(const QUrl& url) override
    {
        return unused<std::optional<QUrl>>(url);
    }
    QFuture<void> move(const QUrl& source, const QUrl&) override { return unused<void>(source); }
    QFuture<void> removeItem(const QUrl& url) override { return unused<void>(url); }
    QFuture<void> copy(const QUrl& source, const QUrl&) override { return unused<void>(source); }
    QFuture<QUrl> rename(const QUrl& url, const QString&) override { return unused<QUrl>(url); }
    QFuture<void> createSymbolicLink(const QUrl& linkURL, const QUrl&) override
    {
        return unused<void>(linkURL);
    }

private:
    // The promise is finished before it goes out of scope: destroying an unfinished QPromise would
    // cancel the future. The error carries the local path of the url passed in, which is the
    // source for move and copy.
    template <typename Result> static QFuture<Result> unused(const QUrl& url)
    {
        QPromise<Result> promise;
        promise.start();
        promise.setException(std::make_exception_ptr(
            FileSystemError(FileSystemError::Case::other, url.toLocalFile())));
        promise.finish();
        return promise.future();
    }
};
