#pragma once

#include "Domain/Repositories/FileSystemRepositoryProtocol.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/SerialQueue.h"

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
    // For tests: a repository whose Trash is `trash`.
    explicit FileSystemRepository(FreedesktopTrash trash);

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
    SerialQueue m_queue;
};
