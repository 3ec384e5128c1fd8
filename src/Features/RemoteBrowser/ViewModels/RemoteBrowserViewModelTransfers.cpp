/*
 * Moves files between the remote browser and the local machine: uploads, downloads, pastes and
 * drags. Uploads and downloads through the transfer service share one pattern: refuse when busy,
 * start a promise, pass in progress, conflict and log handlers, then end in finishTransfer. A name
 * conflict waits in m_pendingConflict until resolveConflict hands the answer back to the service.
 * Files dragged out land in fresh folders and are remembered per entry in m_dragOutFiles, so that
 * a later ask finds the finished copy. Completion callbacks hold the model weakly, because it can
 * be deleted while a transfer runs.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/FolderCreation.h"
#include "Infrastructure/Platform/PosixError.h"
#include "Infrastructure/RemoteFileSystem/RemoteEntryName.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

using Level = RemoteActivityLog::Level;
using namespace RemoteFutureWatch;

// Walks the listing rather than the selection, so the result is in listing order and a selected
// path that is no longer listed drops out.
QList<RemoteFileEntry> RemoteBrowserViewModel::selectedEntries() const
{
    QList<RemoteFileEntry> selected;
    for (const RemoteFileEntry& entry : m_entries) {
        if (m_selectedEntryIDs.contains(entry.path))
            selected.append(entry);
    }
    return selected;
}

void RemoteBrowserViewModel::copySelectedToClipboard()
{
    // An empty selection returns before the clipboard is touched, so an earlier copy stays
    // available.
    const QList<RemoteFileEntry> selected = selectedEntries();
    if (selected.isEmpty())
        return;
    RemotePasteboard::Item item{connectionID(), {}, {}};
    // Both lists grow together: names[i] belongs to remotePaths[i].
    for (const RemoteFileEntry& entry : selected) {
        item.remotePaths.append(entry.path);
        item.names.append(entry.name);
    }
    RemotePasteboard::shared().setItem(item);
}

// Local files on the system clipboard win over the in-app remote clipboard. With only remote items
// there, nothing is transferred and the user is told that remote-to-remote paste is unsupported.
QFuture<void> RemoteBrowserViewModel::paste()
{
    if (isBusy()) {
        setErrorMessage(L10n::text("transfer.error.busy"));
        return finishedFuture();
    }
    const QList<QUrl> urls = m_dependencies.pasteboardURLs();
    if (!urls.isEmpty())
        return performUpload(urls, m_currentPath);
    if (RemotePasteboard::shared().item())
        setErrorMessage(L10n::text("remote.transfer.error.remote_to_remote_unsupported"));
    return finishedFuture();
}

RemoteTransferService::LogHandler RemoteBrowserViewModel::makeLogCallback() const
{
    // The engine calls it on the main thread; it holds the log, not the model.
    QPointer<RemoteActivityLog> log = m_activityLog;
    return [log](const QString& message, Level level) {
        if (log)
            log->append(message, level);
    };
}

// Builds the handler the service calls on a conflict. It can outlive the model; with nobody left
// to ask, it answers "skip" through a future that is already finished, so the transfer neither
// waits nor overwrites anything.
RemoteTransferService::ConflictHandler
RemoteBrowserViewModel::makeConflictCallback(qsizetype remaining)
{
    QPointer<RemoteBrowserViewModel> self = this;
    return [self, remaining](const RemoteTransferService::RemoteTransferConflict& conflict) {
        if (!self) {
            QPromise<FileTransferResolution> skip;
            skip.start();
            skip.addResult(FileTransferResolution{FileTransferConflictPolicy::skip, false});
            skip.finish();
            return skip.future();
        }
        return self->requestConflict(conflict, remaining);
    };
}

// Common end of uploads and downloads. `done` is finished but never given the exception: a waiting
// caller learns that the transfer is over, not whether it worked. Failures reach the user through
// reportFailure instead.
void RemoteBrowserViewModel::finishTransfer(const std::shared_ptr<QPromise<void>>& done,
                                            std::exception_ptr error,
                                            const std::optional<QString>& relist)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const FileTransferError& transferError) {
            // A cancelled transfer was ended on purpose, so it is not reported as a failure.
            if (transferError.errorCase() != FileTransferError::Case::cancelled)
                reportFailure(error, Level::error);
        } catch (...) {
            reportFailure(error, Level::error);
        }
    }
    if (!relist) {
        done->finish();
        return;
    }
    // The promise finishes after the relisting, whatever its outcome, so a waiting caller does not
    // continue while navigation is still running. This happens after a failed upload too, since
    // some items may already have arrived.
    whenDone(navigate(*relist), [done](QFuture<void>) { done->finish(); });
}

// Ends without a message when there is nothing to upload or no file system, and with the busy
// message while another transfer runs. The returned future finishes in each case, so callers can
// wait on it unconditionally.
QFuture<void> RemoteBrowserViewModel::performUpload(const QList<QUrl>& localURLs,
                                                    const QString& remoteFolder)
{
    if (localURLs.isEmpty())
        return finishedFuture();
    if (isBusy()) {
        setErrorMessage(L10n::text("transfer.error.busy"));
        return finishedFuture();
    }
    QList<RemoteTransferService::UploadItem> items;
    for (const QUrl& url : localURLs) {
        // An item whose status cannot be read is still passed on, marked as not a directory, so
        // that one unreadable path does not drop out of the upload unnoticed.
        const std::optional<struct stat> status =
            FileStatus::followed(FileNameBytes::localPath(url));
        items.append({url, status && S_ISDIR(status->st_mode)});
    }
    auto done = startedPromise();
    if (!m_fileSystem) {
        done->finish();
        return done->future();
    }
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_transferService.executeUpload(m_fileSystem, items, remoteFolder, m_transferProgress,
                                             makeConflictCallback(items.size()), makeLogCallback()),
             [self, done, remoteFolder](QFuture<void> upload) {
                 // The caller may still be waiting although the model is gone, so the promise is
                 // finished before leaving.
                 if (!self) {
                     done->finish();
                     return;
                 }
                 // The engine finishes the progress on a later turn; the relisting must not be
                 // refused as busy.
                 self->m_transferProgress->finish();
                 self->finishTransfer(done, errorOf(upload), remoteFolder);
             });
    return done->future();
}

// Takes the entries literally: an empty list downloads nothing, unlike download(), which replaces
// it with the selection.
QFuture<void> RemoteBrowserViewModel::performDownload(const QList<RemoteFileEntry>& entries,
                                                      const QUrl& folder)
{
    QList<RemoteTransferService::DownloadItem> items;
    for (const RemoteFileEntry& entry : entries)
        items.append({entry.path, entry.name, entry.isDirectory});
    return downloadItems(items, folder);
}

// The download counterpart of performUpload, also used by the drag paths, which choose the local
// name themselves through the item. An empty list is dropped before the busy check and so never
// raises the busy message.
QFuture<void>
RemoteBrowserViewModel::downloadItems(const QList<RemoteTransferService::DownloadItem>& items,
                                      const QUrl& folder)
{
    if (items.isEmpty())
        return finishedFuture();
    if (isBusy()) {
        setErrorMessage(L10n::text("transfer.error.busy"));
        return finishedFuture();
    }
    auto done = startedPromise();
    if (!m_fileSystem) {
        done->finish();
        return done->future();
    }
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_transferService.executeDownload(m_fileSystem, items, folder, m_transferProgress,
                                               makeConflictCallback(items.size()),
                                               makeLogCallback()),
             [self, done](QFuture<void> download) {
                 if (!self) {
                     done->finish();
                     return;
                 }
                 // Progress ends before the promise does, so code waiting on the result can start
                 // the next transfer without being refused as busy.
                 self->m_transferProgress->finish();
                 // No relisting: a download leaves the remote folder as it was.
                 self->finishTransfer(done, errorOf(download), std::nullopt);
             });
    return done->future();
}

QFuture<void> RemoteBrowserViewModel::download(const QList<RemoteFileEntry>& entries,
                                               const QUrl& folder)
{
    return performDownload(entries.isEmpty() ? selectedEntries() : entries, folder);
}

// Fetches one file straight from the file system, past the transfer service: no busy check, no
// shared progress and no conflict prompt. Unlike the transfers above, the returned future carries
// the exception on failure and the local URL on success.
QFuture<QUrl> RemoteBrowserViewModel::downloadToTemp(const QString& remotePath, const QString& name)
{
    auto result = std::make_shared<QPromise<QUrl>>();
    result->start();
    const auto fail = [result](std::exception_ptr error) {
        result->setException(error);
        result->finish();
        return result->future();
    };
    // The name becomes a local file name: one that could leave the drag-out folder is refused.
    if (!RemoteEntryName::isAcceptable(name))
        return fail(std::make_exception_ptr(PosixError(EINVAL)));
    // makeDragOutFolder reports failure as an empty path with the reason in errno, so errno has to
    // be read before another call can change it. With ENOSPC set, the future fails with ENOSPC; if
    // errno is 0, EACCES stands in, because an error numbered 0 would read as success.
    const QString folder = makeDragOutFolder();
    if (folder.isEmpty())
        return fail(std::make_exception_ptr(PosixError(errno ? errno : EACCES)));
    if (!m_fileSystem)
        return fail(std::make_exception_ptr(FileTransferError::cancelled()));
    const QUrl destination = QUrl::fromLocalFile(QDir(folder).filePath(name));
    whenDone(m_fileSystem->downloadFile(remotePath, destination),
             [result, destination](QFuture<void> downloaded) {
                 if (std::exception_ptr error = errorOf(downloaded)) {
                     result->setException(error);
                 } else {
                     result->addResult(destination);
                 }
                 result->finish();
             });
    return result->future();
}

QString RemoteBrowserViewModel::makeDragOutFolder() const
{
    // A new UUID for each call keeps equal names apart: two remote files both called a.txt get
    // separate folders and cannot overwrite each other.
    const QString folder =
        QDir(m_dependencies.dragOutFolder)
            .filePath(QStringLiteral("Tessaplume-RemoteDrag-")
                      + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    try {
        FolderCreation::createWithParents(folder);
    } catch (const PosixError& error) {
        errno = error.errorNumber();
        return {};
    }
    return folder;
}

// Only looks up and never starts a download. The order of the tests matters: result() on an
// unfinished future would block the calling thread, and on a failed one it would throw.
std::optional<QUrl> RemoteBrowserViewModel::localDragOutCopy(const RemoteFileEntry& entry) const
{
    const auto known = m_dragOutFiles.constFind(entry);
    if (known == m_dragOutFiles.cend() || !known->isFinished() || errorOf(*known))
        return std::nullopt;
    const QUrl file = known->result();
    // A finished download proves only that the file once arrived; it may have been deleted since.
    return FileStatus::exists(file.toLocalFile()) ? std::optional(file) : std::nullopt;
}

// Fetches a file for a drag through the transfer service, so it shows progress and is refused
// while another transfer runs. Gives an empty optional for directories and failures; the future
// itself never carries an exception from the transfer.
QFuture<std::optional<QUrl>>
RemoteBrowserViewModel::downloadForDragOut(const RemoteFileEntry& entry)
{
    if (const std::optional<QUrl> ready = localDragOutCopy(entry))
        return QtFuture::makeReadyFuture(ready);
    // Directories get no folder, so the test below turns them away together with a folder that
    // could not be created.
    const QString folder = entry.isDirectory ? QString() : makeDragOutFolder();
    if (folder.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QUrl>());
    const QUrl file = QUrl::fromLocalFile(QDir(folder).filePath(entry.name));
    auto result = std::make_shared<QPromise<std::optional<QUrl>>>();
    result->start();
    QPointer<RemoteBrowserViewModel> self = this;
    // downloadItems also returns a finished future when it refuses as busy. The fresh folder is
    // then still empty, the file is not found, and the callback answers with nothing.
    whenDone(downloadItems({{entry.path, entry.name, false}}, QUrl::fromLocalFile(folder)),
             [self, result, entry, file](QFuture<void>) {
                 // The engine reports its own failures; what counts here is the file.
                 const std::optional<struct stat> status = FileStatus::followed(file.toLocalFile());
                 const bool arrived = self && status && S_ISREG(status->st_mode);
                 if (arrived) {
                     // Stored as a finished future because the map also holds running downloads;
                     // dragOutFile and localDragOutCopy can then read both kinds alike.
                     self->m_dragOutFiles.insert(entry, QtFuture::makeReadyFuture(file));
                     self->log(
                         L10n::format(QStringLiteral("remote.activity.drag_out.ready_at %@ %@"),
                                      {FileNameBytes::displayed(entry.name),
                                       FileNameBytes::displayed(file.toLocalFile())}),
                         Level::success);
                 }
                 result->addResult(arrived ? std::optional(file) : std::nullopt);
                 result->finish();
             });
    return result->future();
}

// Returns true once the download has been handed over, not when the file is there; later failures
// are reported by the transfer itself.
bool RemoteBrowserViewModel::saveDraggedFile(const RemoteFileEntry& entry, const QString& localPath)
{
    if (entry.isDirectory || !m_fileSystem)
        return false;
    // Checked here although downloadItems checks too: its refusal is just a finished future, which
    // could not be turned into `false`.
    if (isBusy()) {
        setErrorMessage(L10n::text("transfer.error.busy"));
        return false;
    }
    const QFileInfo target(localPath);
    // The target's own name replaces the entry's: saving a.txt to /tmp/b.txt downloads into /tmp
    // under the name b.txt.
    downloadItems({{entry.path, target.fileName(), false}},
                  QUrl::fromLocalFile(target.absolutePath()));
    return true;
}

// Never waits. The first ask starts the download and returns nothing, asks during the download
// return nothing, and an ask after it has finished returns the file. The caller therefore has to
// ask again to get the copy.
std::optional<QUrl> RemoteBrowserViewModel::dragOutFile(const RemoteFileEntry& entry)
{
    if (entry.isDirectory)
        return std::nullopt;
    const auto known = m_dragOutFiles.constFind(entry);
    if (known != m_dragOutFiles.cend()) {
        if (!known->isFinished())
            return std::nullopt;
        if (!errorOf(*known) && FileStatus::exists(known->result().toLocalFile()))
            return known->result();
        // Failed, or the copy was swept away since: the next ask starts over.
        m_dragOutFiles.erase(known);
    }
    log(L10n::format(QStringLiteral("remote.activity.drag_out.preparing %@"),
                     {FileNameBytes::displayed(entry.name)}),
        Level::info);
    QFuture<QUrl> download = downloadToTemp(entry.path, entry.name);
    // Remembered while still running, so that a second ask finds it and does not start the same
    // download twice.
    m_dragOutFiles.insert(entry, download);
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(download, [self, name = FileNameBytes::displayed(entry.name)](QFuture<QUrl> finished) {
        if (!self)
            return;
        if (std::exception_ptr error = errorOf(finished))
            self->log(L10n::format(QStringLiteral("remote.activity.transfer.fail %@ %@"),
                                   {name, describe(error)}),
                      Level::error);
        else
            self->log(L10n::format(QStringLiteral("remote.activity.drag_out.ready %@"), {name}),
                      Level::success);
    });
    return std::nullopt;
}

// Publishes the conflict as a prompt and returns at once; the service continues when the prompt's
// resume function fulfils the future.
QFuture<FileTransferResolution> RemoteBrowserViewModel::requestConflict(
    const RemoteTransferService::RemoteTransferConflict& conflict, qsizetype remaining)
{
    // Held by shared pointer because a QPromise cannot be copied, while the resume function is
    // copied along with the prompt.
    auto answer = std::make_shared<QPromise<FileTransferResolution>>();
    answer->start();
    auto answered = std::make_shared<std::atomic_bool>(false);
    ConflictPrompt prompt{QUuid::createUuid(),
                          conflict.displayPath,
                          conflict.direction,
                          remaining,
                          conflict.reason,
                          [answer, answered](const FileTransferResolution& resolution) {
                              // exchange returns the previous value: the first answer sees false
                              // and goes through, a second one sees true and is ignored, even if
                              // it comes from another copy of the prompt.
                              if (answered->exchange(true))
                                  return;
                              answer->addResult(resolution);
                              answer->finish();
                          }};
    setPendingConflict(prompt);
    return answer->future();
}

void RemoteBrowserViewModel::resolveConflict(const FileTransferResolution& resolution)
{
    // The prompt is copied and cleared before resuming. Resuming can let the transfer run into its
    // next conflict, and clearing afterwards would wipe out that new prompt.
    const std::optional<ConflictPrompt> prompt = m_pendingConflict;
    setPendingConflict(std::nullopt);
    if (prompt && prompt->resume)
        prompt->resume(resolution);
}
