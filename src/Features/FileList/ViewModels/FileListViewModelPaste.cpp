/*
 * Decides what a paste or a drop turns into: a transfer, a move to the Trash, symbolic links, a
 * question to the user or a request for a remote paste. Copies and moves meet in enqueueTransfer,
 * which gives them a title and a progress kind. A dropped move that would cross a storage boundary
 * waits in m_pendingMoveConfirmation until confirmPendingMove or copyPendingMove takes it up.
 */
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Gives paths one spelling for comparison: "/a/b/" and "/a/./b" both become "/a/b".
QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QString parentPath(const QUrl& url)
{
    // The path is cleaned before its parent is taken, because QFileInfo would answer "/a/b" for
    // "/a/b/" instead of "/a".
    return QDir::cleanPath(QFileInfo(standardizedPath(url)).path());
}

} // namespace

void FileListViewModel::paste(bool asMove)
{
    const std::optional<QList<QUrl>> pasted = FilePasteboardService::shared().currentURLs();
    // Whatever enters a Trash goes through Move to Trash, which records where it came from, as a
    // drop there does; a bare move would leave an item that cannot be put back.
    if (isInTrash()) {
        // Only local files can go to the Trash, so a pasteboard without local URLs ends here,
        // whether or not it holds a remote item.
        if (!pasted || pasted->isEmpty()) {
            setErrorMessage(L10n::text("trash.paste.remote_refused"));
            return;
        }
        // A copy never takes its original away, and a copy in the Trash could only be put back
        // onto the original it came from: only what was cut goes there.
        if (!asMove && !FilePasteboardService::shared().holdsPendingMove(*pasted)) {
            setErrorMessage(L10n::text("trash.paste.copy_refused"));
            return;
        }
        QList<QUrl> trashed = *pasted;
        // Items that already lie in a Trash are left where they are.
        trashed.removeIf([](const QUrl& url) { return isInsideTrash({url}); });
        // The cut is used up by this paste, so a second one does not count as a move again.
        FilePasteboardService::shared().clearPendingMoveURLs();
        moveToTrash(trashed);
        return;
    }
    if (pasted && !pasted->isEmpty()) {
        FilePasteboardService& pasteboard = FilePasteboardService::shared();
        // A plain paste becomes a move when these same URLs were cut. This is read before the
        // pending move is cleared below.
        const bool move = asMove || pasteboard.holdsPendingMove(*pasted);
        enqueueTransfer({*pasted, m_currentURL,
                         move ? FileTransferOperation::move : FileTransferOperation::copy});
        if (move)
            pasteboard.clearPendingMoveURLs();
        return;
    }
    // Remote items are considered only when there are no local URLs; without a handler the paste
    // does nothing.
    const std::optional<RemotePasteboard::Item>& remote = RemotePasteboard::shared().item();
    if (remote && m_onRemotePasteRequested)
        m_onRemotePasteRequested(
            RemotePasteItem{remote->connectionID, remote->remotePaths, remote->names},
            m_currentURL);
}

void FileListViewModel::acceptDrop(const QList<QUrl>& urls, const QUrl& destination,
                                   FileDropAction action)
{
    if (urls.isEmpty())
        return;
    switch (action) {
    case FileDropAction::link:
        createSymbolicLink(urls, destination);
        return;
    case FileDropAction::copy:
        enqueueTransfer({urls, destination, FileTransferOperation::copy});
        return;
    case FileDropAction::moveToTrash:
        moveToTrash(urls);
        return;
    case FileDropAction::move:
    case FileDropAction::moveWithinFileSystem:
        break;
    }

    // Moving an item into the folder it is already in is dropped: with /a/x and /b/y dropped on
    // /a, only /b/y is kept.
    const QString folder = standardizedPath(destination);
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        if (parentPath(url) != folder)
            kept << url;
    }
    if (kept.isEmpty())
        return;
    const FileTransferOperation operation = action == FileDropAction::move
                                                ? FileTransferOperation::move
                                                : FileTransferOperation::moveWithinFileSystem;
    // Of a move within file systems only the items that move can cross into or out of a cloud
    // folder; the others are copied.
    const bool asks =
        operation == FileTransferOperation::move
            ? crossesStorageBoundary(kept.first(), destination)
            : std::any_of(kept.cbegin(), kept.cend(), [&destination](const QUrl& url) {
                  // One such item is enough to ask about the whole drop.
                  return DragModifierResolver::isSameVolume(url, destination)
                         && crossesStorageBoundary(url, destination);
              });
    if (asks) {
        // Nothing is transferred yet. The confirmation carries the filtered list and the
        // operation, so the answer needs nothing else from the drop.
        setPendingMoveConfirmation(
            MoveConfirmation{QUuid::createUuid(), kept, destination, operation});
        return;
    }
    enqueueTransfer({kept, destination, operation});
}

void FileListViewModel::confirmPendingMove()
{
    if (!m_pendingMoveConfirmation)
        return;
    // Taken as a copy, because the next line empties the optional it comes from. Clearing before
    // enqueuing also means a second call finds nothing to confirm.
    const MoveConfirmation confirmation = *m_pendingMoveConfirmation;
    setPendingMoveConfirmation(std::nullopt);
    enqueueTransfer({confirmation.urls, confirmation.destination, confirmation.operation});
}

// The other answer to the question: same items and destination, but copied, so the originals stay.
void FileListViewModel::copyPendingMove()
{
    if (!m_pendingMoveConfirmation)
        return;
    const MoveConfirmation confirmation = *m_pendingMoveConfirmation;
    setPendingMoveConfirmation(std::nullopt);
    enqueueTransfer({confirmation.urls, confirmation.destination, FileTransferOperation::copy});
}

void FileListViewModel::enqueueTransfer(const FileTransferRequest& request,
                                        std::optional<FileTransferProgressKind> kind)
{
    TransferCenter* center = AppRuntime::transferCenter();
    if (!center)
        return;
    // A move within file systems counts as a move too, for both the progress kind and the title.
    const bool isMove = request.operation != FileTransferOperation::copy;
    QStringList names;
    for (const QUrl& url : request.sources)
        names << QFileInfo(url.toLocalFile()).fileName();
    // A kind given by the caller replaces only the progress kind; the title still follows the
    // operation.
    center->enqueueTransfer(
        request,
        kind.value_or(isMove ? FileTransferProgressKind::move : FileTransferProgressKind::copy),
        makeFootprintTitle(isMove ? FootprintKind::move : FootprintKind::copy, names));
}

// True when the two places lie on different volumes, or on one volume with just one of them in a
// cloud folder or each in a different one.
bool FileListViewModel::crossesStorageBoundary(const QUrl& source, const QUrl& destination)
{
    if (!DragModifierResolver::isSameVolume(source, destination))
        return true;
    const std::optional<QUrl> sourceRoot = SystemFolderURLs::cloudDomainRoot(source);
    const std::optional<QUrl> destinationRoot = SystemFolderURLs::cloudDomainRoot(destination);
    if (!sourceRoot && !destinationRoot)
        return false;
    if (!sourceRoot || !destinationRoot)
        return true;
    // Both are in cloud folders here; the roots are compared as cleaned paths, so a trailing slash
    // does not make one folder look like two.
    return standardizedPath(*sourceRoot) != standardizedPath(*destinationRoot);
}
