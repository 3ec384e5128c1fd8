#pragma once

#include "Domain/Repositories/FileSystemRepositoryProtocol.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QList>
#include <QUrl>

#include <optional>

// The local file system behind the file list model. Every tab makes its own; its Trash, delete
// and restore jobs share it.
//
// Creating folders, files and links and renaming run one at a time on the repository's own
// worker, in call order. Listing, Trash, move, copy and remove run on the blocking-work pool,
// several at once and beside the serialised calls. Every call returns at once; errors are
// FileSystemError. A listing costs one readdir pass plus one FileItemReader::read per child.
class FileSystemRepository final : public FileSystemRepositoryProtocol {
public:
    FileSystemRepository();
    // For tests: a repository whose Trash is `trash`, and whose Trash listing looks into the
    // Trashes of `volumes` (none by default) instead of those of the mounted volumes.
    explicit FileSystemRepository(FreedesktopTrash trash, QList<QUrl> volumes = {});

    // A Trash's item folder lists as the Trash (TrashListing): the home Trash's gathers every
    // Trash of this user, with where each item came from and when it went.
    QFuture<QList<FileItem>> contents(const QUrl& folder, bool includeHidden) override;
    QFuture<void> createDirectory(const QUrl& url) override;
    QFuture<void> createFile(const QUrl& url) override;
    QFuture<std::optional<QUrl>> moveToTrash(const QUrl& url) override;
    QFuture<void> move(const QUrl& source, const QUrl& destination) override;
    QFuture<void> removeItem(const QUrl& url) override;
    QFuture<void> copy(const QUrl& source, const QUrl& destination) override;
    QFuture<QUrl> rename(const QUrl& url, const QString& newName) override;
    QFuture<void> createSymbolicLink(const QUrl& linkURL, const QUrl& targetURL) override;

    // The blocking listing itself, on the calling thread (the benchmark measures it alone).
    static QList<FileItem> listFolder(const QString& folderPath, bool includeHidden);

    // Whether `name` may become an item's name: not empty, not "." or "..", no "/" and no NUL.
    static bool isValidItemName(const QString& name);

private:
    FreedesktopTrash m_trash;
    // The volumes whose Trashes the Trash listing looks into; none means the app's
    // (TrashListing::volumes).
    std::optional<QList<QUrl>> m_volumes;
    SerialQueue m_queue;
};
