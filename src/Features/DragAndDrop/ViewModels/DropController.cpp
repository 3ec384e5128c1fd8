#include "Features/DragAndDrop/ViewModels/DropController.h"

#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"
#include "Features/DragAndDrop/ViewModels/DroppedDataFile.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSet>

#include <algorithm>

namespace {

DropDecision refused()
{
    return {};
}

DropDecision decideLocal(const DropRequest& request)
{
    const QUrl& destination = request.destination;
    if (request.intoTrash) {
        // Only Move to Trash puts items there, with the record of where each came from: a
        // download or written content would be an item that cannot be put back.
        if (request.remoteMarker || request.localFiles.isEmpty())
            return refused();
        // What is in a Trash already is not trashed again (that would lose where it came from).
        // Those already there are some of the files, so as many means all of them.
        if (request.alreadyTrashed.size() >= request.localFiles.size())
            return refused();
        QList<QUrl> trashed = request.localFiles;
        if (!request.alreadyTrashed.isEmpty()) {
            const QSet<QUrl> already(request.alreadyTrashed.cbegin(),
                                     request.alreadyTrashed.cend());
            trashed.removeIf([&](const QUrl& url) { return already.contains(url); });
        }
        if (trashed.isEmpty())
            return refused();
        return {DropDecision::Operation::transferFiles, Qt::MoveAction, destination, trashed,
                FileDropAction::moveToTrash};
    }
    if (request.remoteMarker) {
        // Only a drag of this process names rows whose tab can still download them.
        if (!request.remoteSessionHeld)
            return refused();
        return {DropDecision::Operation::downloadRemote, Qt::CopyAction, destination, {}};
    }
    if (!request.localFiles.isEmpty()) {
        if (request.destinationInsideFiles)
            return refused();
        const FileDropAction fileAction = DragModifierResolver::fileAction(
            request.modifiers, request.sourceActions, request.anyOnDestinationVolume,
            request.anyOnOtherVolume);
        // Moving items into the folder that holds them does nothing.
        if (fileAction == FileDropAction::move && !request.anyOutsideDestination)
            return refused();
        return {DropDecision::Operation::transferFiles,
                DragModifierResolver::cursorAction(fileAction), destination, request.localFiles,
                fileAction};
    }
    // The app's own payloads (tabs, deck nodes, sidebar rows) are no content for a folder.
    if (request.appPayload && request.fromThisProcess)
        return refused();
    // The source writes the item itself; what else it offers is only its fallback.
    if (request.directSave && !request.fromThisProcess)
        return {DropDecision::Operation::directSave, Qt::CopyAction, destination, {}};
    if (request.rawData)
        return {DropDecision::Operation::writeData, Qt::CopyAction, destination, {}};
    return refused();
}

DropDecision decideRemote(const DropRequest& request)
{
    if (request.remoteMarker || request.localFiles.isEmpty())
        return refused();
    // An upload never moves the local files.
    return {DropDecision::Operation::uploadFiles, Qt::CopyAction, request.destination,
            request.localFiles};
}

DropDecision decideBookmarks(const DropRequest& request)
{
    if (request.remoteMarker || request.localFiles.isEmpty())
        return refused();
    const Qt::DropAction action =
        request.sourceActions.testFlag(Qt::LinkAction) ? Qt::LinkAction : Qt::CopyAction;
    return {DropDecision::Operation::bookmarkFiles, action, request.destination,
            request.localFiles};
}

// Hands the waiting remote drag to the tab it came from; false when there is none to hand.
bool downloadRemote(const QUrl& destination)
{
    const std::optional<RemoteDragSession::Active> session =
        RemoteDragSession::shared().consumeIfRecent(RemoteDragSession::kMaxAgeSeconds);
    if (!session || !session->sourceViewModel)
        return false;
    RemoteBrowserViewModel* source = session->sourceViewModel;
    const QList<RemoteFileEntry> entries =
        session->entries.isEmpty() ? source->selectedEntries() : session->entries;
    AppLog::info(
        LogCategory::remoteConnection,
        QStringLiteral("Drop via remote multi-drag session: %1 entries").arg(entries.size()));
    source->performDownload(entries, destination);
    return true;
}

} // namespace

void DropController::answerEntry(QDropEvent& event, const DropDecision& decision)
{
    event.setDropAction(decision.accepted() ? decision.action : Qt::IgnoreAction);
    event.accept();
}

void DropController::answerMove(QDropEvent& event, const DropDecision& decision)
{
    if (!decision.accepted()) {
        event.ignore();
        return;
    }
    event.setDropAction(decision.action);
    event.accept();
}

bool DropController::carriesUsable(const DropRequest& request)
{
    switch (request.target) {
    case DropRequest::Target::localFolder:
        if (request.remoteMarker)
            return request.remoteSessionHeld;
        return !request.localFiles.isEmpty()
               || ((request.rawData || request.directSave)
                   && !(request.appPayload && request.fromThisProcess));
    case DropRequest::Target::remoteFolder:
    case DropRequest::Target::bookmarks:
        return !request.remoteMarker && !request.localFiles.isEmpty();
    }
    return false;
}

DropDecision DropController::decide(const DropRequest& request)
{
    switch (request.target) {
    case DropRequest::Target::localFolder:
        return decideLocal(request);
    case DropRequest::Target::remoteFolder:
        return decideRemote(request);
    case DropRequest::Target::bookmarks:
        return decideBookmarks(request);
    }
    return refused();
}

DropDecision DropController::perform(const DropRequest& request, const QMimeData* data,
                                     const Handlers& handlers)
{
    DropDecision decision = decide(request);
    using Operation = DropDecision::Operation;
    switch (decision.operation) {
    case Operation::none:
        return decision;
    case Operation::transferFiles:
        if (handlers.acceptFiles)
            handlers.acceptFiles(decision.sources, decision.destination, decision.fileAction);
        // The folder's model moves the files itself; the source must not remove them too.
        if (decision.action == Qt::MoveAction)
            decision.action = Qt::CopyAction;
        return decision;
    case Operation::downloadRemote:
        return downloadRemote(decision.destination) ? decision : refused();
    case Operation::writeData: {
        if (!data)
            return refused();
        const std::variant<QUrl, QString> written =
            DroppedDataFile::write(*data, decision.destination);
        if (const QString* failure = std::get_if<QString>(&written)) {
            AppLog::error(LogCategory::transfer, QStringLiteral("Drop write failed: ") + *failure);
            if (handlers.showError)
                handlers.showError(*failure);
            return refused();
        }
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
        return decision;
    }
    case Operation::directSave: {
        if (!data)
            return refused();
        const std::variant<QList<QUrl>, QString> saved =
            DirectSaveDrop::receive(*data, decision.destination);
        if (const QString* failure = std::get_if<QString>(&saved)) {
            AppLog::error(LogCategory::transfer, QStringLiteral("Direct save failed: ") + *failure);
            if (handlers.showError)
                handlers.showError(*failure);
            return refused();
        }
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
        return decision;
    }
    case Operation::uploadFiles:
        if (handlers.upload)
            handlers.upload(decision.sources);
        return decision;
    case Operation::bookmarkFiles:
        if (handlers.bookmark)
            handlers.bookmark(decision.sources);
        return decision;
    }
    return decision;
}
