/*
 * Makes folders, renames or moves entries and deletes them on the server, one request after
 * another. Each public operation checks that it may run, starts a promise and returns its future;
 * the steps are chained as callbacks that share the promise and hold only a guarded pointer to the
 * model. Failures are put into the activity log and the error message, while the returned future
 * just ends; only the inner future of an S3 folder's deletion carries an exception, which the
 * delete loop turns into a log line. Once the server has been changed, the current path is
 * navigated to again, because the new rows, paths and selection come from a fresh listing.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/ViewModels/RemoteFutureWatch.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QTimer>

using Level = RemoteActivityLog::Level;
using namespace RemoteFutureWatch;

namespace {

constexpr int kRenameAlertDelayMs = 50;

// The state as the log line of an ignored call shows it. Only `failed` carries its text along: a
// message of "timed out" gives failed(message: "timed out").
QString caseName(const RemoteBrowserViewModel::State& state)
{
    using Case = RemoteBrowserViewModel::State::Case;
    // There is no default label, so a compiler can warn when a new state is not handled here.
    switch (state.kind) {
    case Case::failed:
        return QStringLiteral("failed(message: \"%1\")").arg(state.message);
    case Case::connecting:
        return QStringLiteral("connecting");
    case Case::loading:
        return QStringLiteral("loading");
    case Case::ready:
        return QStringLiteral("ready");
    case Case::disconnected:
        return QStringLiteral("disconnected");
    }
    return {};
}

} // namespace

// Replaces the whole selection with the first shown entry of that exact name. When nothing
// matches, for example because the entry is hidden, the selection stays as it is. Names are
// compared whole: "old/b.txt", typed for a move, does not match a listed "b.txt".
void RemoteBrowserViewModel::selectFirstNamed(const QString& name)
{
    for (const RemoteFileEntry& entry : m_entries) {
        if (entry.name == name) {
            setSelectedEntryIDs({entry.path});
            return;
        }
    }
}

// Works out locally which default names the listing leaves free, then lets createFirstFreeFolder()
// try them against the server in that order. The future ends after the relisting, or at the first
// failure.
QFuture<void> RemoteBrowserViewModel::createNewFolder()
{
    // A session that is not ready is only noted in the log; a busy tab, below, is told to the
    // user.
    if (m_state.kind != State::Case::ready || !m_fileSystem) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("createNewFolder ignored: state=") + caseName(m_state));
        return finishedFuture();
    }
    if (isBusy()) {
        setErrorMessage(L10n::text("remote.transfer.busy.generic"));
        return finishedFuture();
    }
    const QString base = FileNameBytes::typed(L10n::text("remote.new_folder.default_name"));
    // Taken from the whole listing and not from the shown part, so that a hidden entry blocks its
    // name too.
    QSet<QString> taken;
    for (const RemoteFileEntry& entry : m_listedEntries)
        taken.insert(entry.name);
    QStringList candidates;
    if (!taken.contains(base))
        candidates.append(base);
    // Numbering starts at 2, the bare name standing for the first. If the listing holds the bare
    // name and "name 2", the candidates run from "name 3" to "name 999"; if it holds neither, the
    // bare name comes first.
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!taken.contains(candidate))
            candidates.append(candidate);
    }
    // With every numbered name taken, the base name goes to the server, which refuses it.
    if (candidates.isEmpty())
        candidates.append(base);
    auto done = startedPromise();
    createFirstFreeFolder(done, candidates);
    return done->future();
}

// One step of an asynchronous loop: takes the first candidate, asks the server about it, and
// either creates it or calls itself with the rest. `candidates` must not be empty. It is passed by
// value, so each callback owns the names that are still left.
void RemoteBrowserViewModel::createFirstFreeFolder(const std::shared_ptr<QPromise<void>>& done,
                                                   QStringList candidates)
{
    const QString name = candidates.takeFirst();
    const QString newPath = joinRemotePath(m_currentPath, name);
    QPointer<RemoteBrowserViewModel> self = this;
    // The listing may be older than the folder: a name someone took since is passed over, so
    // that nothing already there is merged into or written over.
    whenDone(m_fileSystem->entryExists(newPath),
             [self, done, candidates, name, newPath](QFuture<bool> exists) {
                 // The model may be destroyed while the server answers. The promise is finished
                 // all the same: a QPromise dropped unfinished would cancel the future its caller
                 // waits on.
                 if (!self) {
                     done->finish();
                     return;
                 }
                 // If the server cannot say whether the name is free, nothing is created and no
                 // other name is tried.
                 if (std::exception_ptr error = errorOf(exists)) {
                     self->reportFailure(error, Level::error);
                     done->finish();
                     return;
                 }
                 // When even the last candidate exists, it still goes on to createFolderNamed(),
                 // so the user sees the server's answer instead of nothing happening.
                 if (exists.result() && !candidates.isEmpty()) {
                     self->createFirstFreeFolder(done, candidates);
                     return;
                 }
                 self->createFolderNamed(done, name, newPath);
             });
}

// Creates the folder, logs it, lists the current folder again, selects the new row and opens its
// rename. The relisting has to come before the selection, since the entry and its path are taken
// from the listing.
void RemoteBrowserViewModel::createFolderNamed(const std::shared_ptr<QPromise<void>>& done,
                                               const QString& name, const QString& newPath)
{
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->createDirectory(newPath), [self, done, name](QFuture<void> created) {
        if (!self) {
            done->finish();
            return;
        }
        if (std::exception_ptr error = errorOf(created)) {
            self->reportFailure(error, Level::error);
            done->finish();
            return;
        }
        self->log(L10n::format(QStringLiteral("remote.activity.new_folder %@"),
                               {FileNameBytes::displayed(name)}),
                  Level::success);
        whenDone(self->navigate(self->m_currentPath), [self, done, name](QFuture<void>) {
            if (self) {
                // Searches the shown entries only: a folder that is not among them, for instance
                // after a failed relisting, is neither selected nor offered for renaming.
                for (const RemoteFileEntry& entry : self->m_entries) {
                    if (entry.name != name)
                        continue;
                    // The timer's callback gets its own copy of the entry, because the list may be
                    // replaced before it fires. With the model as its context, the timer does not
                    // fire once the model is gone.
                    self->setSelectedEntryIDs({entry.path});
                    // A short pause lets the table show the new row before the alert opens.
                    QTimer::singleShot(kRenameAlertDelayMs, self, [self, entry] {
                        if (self)
                            self->setPendingRename(entry);
                    });
                    break;
                }
            }
            // The future ends here, before the delayed rename prompt opens.
            done->finish();
        });
    });
}

// Checks the typed name, asks isTakenByAnother() about it, and only then hands over to
// renameEntry() or, for a folder on S3, to renameS3Folder(). A blank or unchanged name ends
// quietly without a request.
QFuture<void> RemoteBrowserViewModel::commitRename(const RemoteFileEntry& entry,
                                                   const QString& newName)
{
    // Comes first so that the prompt closes on every path, including the early returns below.
    setPendingRename(std::nullopt);
    // The field offers the name as shown ("caf\xE9" for a byte that is not UTF-8): what the user
    // left of it keeps the server's bytes, what they typed is written as its UTF-8.
    const QString shown = newName.trimmed();
    const QString trimmed = shown.isEmpty() ? QString() : FileNameBytes::edited(entry.name, shown);
    if (trimmed.isEmpty() || trimmed == entry.name || !m_fileSystem)
        return finishedFuture();
    if (isBusy()) {
        setErrorMessage(L10n::text("remote.transfer.busy.generic"));
        return finishedFuture();
    }
    // The name is taken relative to the entry's own folder: "old/b.txt" typed for /docs/a.txt
    // gives /docs/old/b.txt.
    const QString newPath = joinRemotePath(parentRemotePath(entry.path), trimmed);
    auto done = startedPromise();
    QPointer<RemoteBrowserViewModel> self = this;
    // Servers differ on a rename onto a taken name: some refuse it, others (rclone's SFTP, FTP
    // servers on rename(2)) replace what was there. The name is refused first, as a local rename
    // onto a taken name is.
    whenDone(isTakenByAnother(entry, newPath, trimmed),
             [self, done, entry, newPath, trimmed](QFuture<bool> taken) {
                 if (!self) {
                     done->finish();
                     return;
                 }
                 if (std::exception_ptr error = errorOf(taken)) {
                     self->reportFailure(error, Level::error);
                     done->finish();
                     return;
                 }
                 // The conflict is written to the activity log as well as shown, and no rename
                 // request is sent.
                 if (taken.result()) {
                     const QString message =
                         L10n::format(QStringLiteral("filelist.rename.name_in_use %@"),
                                      {FileNameBytes::displayed(trimmed)});
                     self->log(message, Level::error);
                     self->setErrorMessage(message);
                     done->finish();
                     return;
                 }
                 // S3 has no real directories: a folder there is the set of objects that share a
                 // prefix, so renaming it touches many objects and needs progress and cancelling.
                 // Elsewhere a single rename request does it.
                 QFuture<void> renamed = entry.isDirectory && self->isS3()
                                             ? self->renameS3Folder(entry, newPath, trimmed)
                                             : self->renameEntry(entry, newPath, trimmed);
                 // Both helpers report their own failures and finish without an exception, so
                 // there is nothing to look at here.
                 whenDone(renamed, [done](QFuture<void>) { done->finish(); });
             });
    return done->future();
}

// Answers from the listing where it can and asks the server otherwise. Changing "Readme" to
// "README" gives true if another listed entry is called exactly "README"; if none is, it gives
// false without a request, as the two names differ only in case.
QFuture<bool> RemoteBrowserViewModel::isTakenByAnother(const RemoteFileEntry& entry,
                                                       const QString& newPath,
                                                       const QString& newName) const
{
    const bool sameFolder = !newName.contains(QLatin1Char('/'));
    // The listing can only speak for names in the entry's folder; a name with a slash skips this
    // part and goes straight to the server.
    if (sameFolder) {
        for (const RemoteFileEntry& listed : m_listedEntries) {
            if (listed.path != entry.path && listed.name == newName)
                return QtFuture::makeReadyFuture(true);
        }
        // A change of letter case alone finds the entry itself on a server that ignores case.
        if (newName.compare(entry.name, Qt::CaseInsensitive) == 0)
            return QtFuture::makeReadyFuture(false);
    }
    // The listing may be older than the folder, and a move goes elsewhere: the server tells.
    return m_fileSystem->entryExists(newPath);
}

// Renames with one request, then lists again and selects the entry under its new name. After a
// failure the listing is left alone. The future ends normally in both cases.
QFuture<void> RemoteBrowserViewModel::renameEntry(const RemoteFileEntry& entry,
                                                  const QString& newPath, const QString& newName)
{
    auto done = startedPromise();
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->rename(entry.path, newPath), [self, done, oldName = entry.name,
                                                         newName](QFuture<void> renamed) {
        if (!self) {
            done->finish();
            return;
        }
        if (std::exception_ptr error = errorOf(renamed)) {
            self->reportFailure(error, Level::error);
            done->finish();
            return;
        }
        self->log(
            L10n::format(QStringLiteral("remote.activity.rename %@ %@"),
                         {FileNameBytes::displayed(oldName), FileNameBytes::displayed(newName)}),
            Level::success);
        whenDone(self->navigate(self->m_currentPath), [self, done, newName](QFuture<void>) {
            if (self)
                self->selectFirstNamed(newName);
            done->finish();
        });
    });
    return done->future();
}

// Runs the rename through the tab's transfer progress, which makes the tab busy meanwhile and lets
// the user cancel. The folder is listed again whatever the outcome, but the new name is selected
// only after full success.
QFuture<void> RemoteBrowserViewModel::renameS3Folder(const RemoteFileEntry& entry,
                                                     const QString& newPath, const QString& newName)
{
    FileTransferProgress* progress = m_transferProgress;
    if (progress->kind() != FileTransferProgressKind::move)
        progress->setKind(FileTransferProgressKind::move);
    // Stays in the preparing phase until the first event brings a total.
    progress->beginPreparing();

    QPointer<FileTransferProgress> observed = progress;
    // Each event is copied and posted to the main thread, where the progress object lives. The
    // guarded pointer makes an event that arrives after the object is gone do nothing.
    RemoteDirectoryRenameProgress onEvent = [observed](const RemoteDirectoryRenameEvent& event) {
        MainThread::post([observed, event] {
            if (!observed)
                return;
            if (observed->isPreparing())
                observed->setIsPreparing(false);
            observed->setTotal(event.total);
            // The count only grows: with 5 shown, a late event saying 3 leaves it at 5.
            if (event.completed > observed->completed())
                observed->setCompleted(event.completed);
            // An event without a name keeps the last one on display.
            if (event.currentName)
                observed->setCurrentFileName(FileNameBytes::displayed(*event.currentName));
        });
    };
    auto done = startedPromise();
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->renameDirectory(entry.path, newPath, onEvent, progress->cancellation()),
             [self, done, oldName = entry.name, newName](QFuture<void> renamed) {
                 if (!self) {
                     done->finish();
                     return;
                 }
                 // Must come before the navigate() below: while the progress is active the tab
                 // counts as busy and would refuse to list the folder again.
                 self->m_transferProgress->finish();
                 const std::exception_ptr error = errorOf(renamed);
                 bool select = false;
                 if (!error) {
                     self->log(L10n::format(QStringLiteral("remote.activity.rename %@ %@"),
                                            {FileNameBytes::displayed(oldName),
                                             FileNameBytes::displayed(newName)}),
                               Level::success);
                     select = true;
                 } else {
                     // The exception is rethrown to tell its type. A FileTransferError is taken as
                     // the user's cancel and gets a warning line without an alert; anything else
                     // is reported as a failure.
                     try {
                         std::rethrow_exception(error);
                     } catch (const FileTransferError&) {
                         self->log(L10n::text("remote.activity.cancelled"), Level::warning);
                     } catch (...) {
                         self->reportFailure(error, Level::error);
                     }
                 }
                 // Some objects may have moved even when the rename stopped part-way.
                 whenDone(self->navigate(self->m_currentPath),
                          [self, done, select, newName](QFuture<void>) {
                              if (self && select)
                                  self->selectFirstNamed(newName);
                              done->finish();
                          });
             });
    return done->future();
}

// Closes the prompt and clears the selection even when the deletion is then refused, and starts
// the one-by-one loop in deleteNext(). An empty list deletes nothing and only lists the folder
// again.
QFuture<void> RemoteBrowserViewModel::confirmDelete(const QList<RemoteFileEntry>& entries)
{
    setPendingDelete(std::nullopt);
    setSelectedEntryIDs({});
    if (!m_fileSystem)
        return finishedFuture();
    if (isBusy()) {
        setErrorMessage(L10n::text("remote.transfer.busy.generic"));
        return finishedFuture();
    }
    log(L10n::format(QStringLiteral("remote.activity.delete.start %lld"),
                     {QString::number(entries.size())}),
        Level::info);
    auto done = startedPromise();
    deleteNext(done, entries, 0, 0);
    return done->future();
}

// One step of an asynchronous loop: deletes entry `index`, then calls itself for the next. A
// failure is counted and does not stop the rest. With three entries of which the second fails, the
// calls carry (index, failures) = (0,0), (1,0), (2,1), (3,1); the last one shows the alert for 1
// failure and lists the folder again.
void RemoteBrowserViewModel::deleteNext(const std::shared_ptr<QPromise<void>>& done,
                                        QList<RemoteFileEntry> entries, qsizetype index,
                                        qsizetype failures)
{
    QPointer<RemoteBrowserViewModel> self = this;
    if (index >= entries.size()) {
        if (failures > 0)
            setErrorMessage(L10n::format(QStringLiteral("remote.delete.partial_failure %lld"),
                                         {QString::number(failures)}));
        whenDone(navigate(m_currentPath), [done](QFuture<void>) { done->finish(); });
        return;
    }
    const RemoteFileEntry entry = entries[index];
    // The client's delete of an S3 folder removes its marker alone, and the objects would bring
    // the folder back. A bucket goes to the client as it is, which refuses it: emptying it first
    // would lose its objects to that refusal.
    const bool s3Folder = entry.isDirectory && isS3()
                          && entry.path.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() > 1;
    // The path test counts parts: "/bucket/photos/" has two and is emptied as a folder, while
    // "/bucket" has one and goes to deleteFile().
    QFuture<void> deleting =
        s3Folder ? deleteS3Folder(entry) : m_fileSystem->deleteFile(entry.path);
    whenDone(deleting, [self, done, entries, index, failures, entry](QFuture<void> deleted) {
        if (!self) {
            done->finish();
            return;
        }
        qsizetype failed = failures;
        // An S3 folder counts as one failure however many of its objects failed; the error shown
        // here is the first of them.
        if (std::exception_ptr error = errorOf(deleted)) {
            ++failed;
            self->log(L10n::format(QStringLiteral("remote.activity.delete.fail %@ %@"),
                                   {FileNameBytes::displayed(entry.name), describe(error)}),
                      Level::error);
        } else {
            self->log(L10n::format(QStringLiteral("remote.activity.delete.done %@"),
                                   {FileNameBytes::displayed(entry.name)}),
                      Level::success);
        }
        self->deleteNext(done, entries, index + 1, failed);
    });
}

// What the steps of one S3 folder deletion share. The callbacks hold it through a shared pointer,
// so it lives until the last step has ended.
struct RemoteBrowserViewModel::S3FolderDeletion {
    RemoteFileEntry folder;
    std::shared_ptr<QPromise<void>> done;
    // Folders whose contents are still to be listed, used as a queue.
    QList<RemoteFileEntry> toList;
    // Files found at any depth below the folder.
    QList<RemoteFileEntry> files;
    // In the order the listings found them: shallower folders first.
    QList<RemoteFileEntry> folders;
    // The deletion sequence, filled once all listings are in. Its last element is the folder
    // itself.
    QList<RemoteFileEntry> order;
    // Null as long as no delete has failed.
    std::exception_ptr firstError;
};

// Works in two phases: listS3FolderNext() collects everything below the folder, and only when that
// is complete does deleteS3ObjectNext() begin to delete.
QFuture<void> RemoteBrowserViewModel::deleteS3Folder(const RemoteFileEntry& folder)
{
    auto deletion = std::make_shared<S3FolderDeletion>();
    deletion->folder = folder;
    deletion->done = startedPromise();
    deletion->toList = {folder};
    listS3FolderNext(deletion);
    return deletion->done->future();
}

// Lists one waiting folder per call and calls itself until the queue is empty, then fixes the
// order. For "photos" holding a.jpg and "sub", which holds b.jpg, the order becomes a.jpg,
// sub/b.jpg, sub, photos.
void RemoteBrowserViewModel::listS3FolderNext(const std::shared_ptr<S3FolderDeletion>& deletion)
{
    if (deletion->toList.isEmpty()) {
        // Files first, then the markers from the deepest folder up: a folder stays listed, and
        // its delete can be tried again, while anything in it is left.
        deletion->order = deletion->files;
        for (auto it = deletion->folders.crbegin(); it != deletion->folders.crend(); ++it)
            deletion->order.append(*it);
        // Has to be last: deleteS3ObjectNext() recognises the folder's own marker by its position
        // at the end.
        deletion->order.append(deletion->folder);
        deleteS3ObjectNext(deletion, 0);
        return;
    }
    // Taking from the front while subfolders are appended at the back visits level by level, so a
    // parent is recorded before its children and the reversed order deletes children first.
    const RemoteFileEntry listed = deletion->toList.takeFirst();
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->listDirectory(listed.path),
             [self, deletion, listed](QFuture<QList<RemoteFileEntry>> listing) {
                 if (!self) {
                     deletion->done->finish();
                     return;
                 }
                 // Nothing goes from a folder that cannot be seen whole.
                 if (std::exception_ptr error = errorOf(listing)) {
                     // Ends the whole deletion before anything has been removed; deleteNext() logs
                     // the error and counts the folder as failed.
                     deletion->done->setException(error);
                     deletion->done->finish();
                     return;
                 }
                 // The closing slash keeps siblings out: "/b/photo/" does not match
                 // "/b/photos/x.jpg", whereas "/b/photo" would.
                 const QString prefix = listed.path.endsWith(QLatin1Char('/'))
                                            ? listed.path
                                            : listed.path + QLatin1Char('/');
                 for (const RemoteFileEntry& child : listing.result()) {
                     // The server names the keys: one outside the folder is not its to lose,
                     // and one equal to it would be listed for ever.
                     if (!child.path.startsWith(prefix) || child.path.size() <= prefix.size()) {
                         AppLog::notice(LogCategory::remoteConnection,
                                        QStringLiteral("S3 folder delete passes over ")
                                            + FileNameBytes::displayed(child.path)
                                            + QStringLiteral(", listed outside ")
                                            + FileNameBytes::displayed(prefix));
                         continue;
                     }
                     // A subfolder goes on both lists: `folders` for deleting its marker later,
                     // `toList` for finding what is inside it.
                     if (child.isDirectory) {
                         deletion->folders.append(child);
                         deletion->toList.append(child);
                     } else {
                         deletion->files.append(child);
                     }
                 }
                 self->listS3FolderNext(deletion);
             });
}

// Deletes element `index` of the order and goes on to the next whatever the result. The future
// gets its exception only at the end, after each object has been tried.
void RemoteBrowserViewModel::deleteS3ObjectNext(const std::shared_ptr<S3FolderDeletion>& deletion,
                                                qsizetype index)
{
    if (index >= deletion->order.size()) {
        if (deletion->firstError)
            deletion->done->setException(deletion->firstError);
        deletion->done->finish();
        return;
    }
    const RemoteFileEntry object = deletion->order[index];
    QPointer<RemoteBrowserViewModel> self = this;
    whenDone(m_fileSystem->deleteFile(object.path),
             [self, deletion, index, object](QFuture<void> deleted) {
                 if (!self) {
                     deletion->done->finish();
                     return;
                 }
                 std::exception_ptr error = errorOf(deleted);
                 // The folder's own marker is told by the folder's line.
                 if (error && index + 1 < deletion->order.size()) {
                     const QString& top = deletion->folder.path;
                     // Turns the full path into one relative to the folder for the log line. With
                     // the folder "/b/photos/" and the object "/b/photos/sub/", "sub/" remains and
                     // becomes "sub", shown as "photos/sub". If the folder's path has no closing
                     // slash, the leftover one in front is removed first.
                     QString inside = object.path.mid(top.size());
                     if (inside.startsWith(QLatin1Char('/')))
                         inside.remove(0, 1);
                     if (inside.endsWith(QLatin1Char('/')))
                         inside.chop(1);
                     self->log(L10n::format(QStringLiteral("remote.activity.delete.fail %@ %@"),
                                            {FileNameBytes::displayed(deletion->folder.name
                                                                      + QLatin1Char('/') + inside),
                                             describe(error)}),
                               Level::error);
                 }
                 // Only the first error is kept for the folder's own line; the later ones are told
                 // by their objects' lines.
                 if (error && !deletion->firstError)
                     deletion->firstError = error;
                 self->deleteS3ObjectNext(deletion, index + 1);
             });
}
