#pragma once

#include "Domain/Models/FileItem.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The local file system as the file list model uses it: list one folder, and single-item
// operations. Every call returns at once; the work runs off the calling thread and the future
// carries the result or the error (a FileSystemError for failures of the file system).
// Implementations are cheap; every tab owns one.
class FileSystemRepositoryProtocol {
public:
    virtual ~FileSystemRepositoryProtocol() = default;

    // The folder's direct children, in the order the file system lists them. Without
    // `includeHidden`, dot-files and the names the folder's ".hidden" file lists are left out.
    virtual QFuture<QList<FileItem>> contents(const QUrl& folder, bool includeHidden) = 0;
    // One new folder; its parent must exist.
    virtual QFuture<void> createDirectory(const QUrl& url) = 0;
    // One new empty file; fails, overwriting nothing, when anything is already there.
    virtual QFuture<void> createFile(const QUrl& url) = 0;
    // Moves the item to the Trash; the item's new location there when known.
    virtual QFuture<std::optional<QUrl>> moveToTrash(const QUrl& url) = 0;
    // Moves the item; fails when `destination` exists.
    virtual QFuture<void> move(const QUrl& source, const QUrl& destination) = 0;
    // Deletes the item at once, a folder with everything in it; links are removed, not followed.
    // An item in a Trash loses its Trash record as well.
    virtual QFuture<void> removeItem(const QUrl& url) = 0;
    // Copies the item; fails when `destination` exists.
    virtual QFuture<void> copy(const QUrl& source, const QUrl& destination) = 0;
    // Renames the item in its folder and returns its new URL. Refuses a name that is empty, "."
    // or "..", or holds "/" or NUL, and never replaces an existing item.
    virtual QFuture<QUrl> rename(const QUrl& url, const QString& newName) = 0;
    // One symbolic link at `linkURL` pointing to `targetURL`.
    virtual QFuture<void> createSymbolicLink(const QUrl& linkURL, const QUrl& targetURL) = 0;
};
