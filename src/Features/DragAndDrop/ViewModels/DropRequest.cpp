#include "Features/DragAndDrop/ViewModels/DropRequest.h"

#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/LocalFileMimeData.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"
#include "Features/DragAndDrop/ViewModels/DroppedDataFile.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace {

const QString kAppTypePrefix = QStringLiteral("application/x-tessaplume");

// Which file systems the files would travel from into `folder`: files already there say
// nothing, unless they are all there.
void judgeVolumes(DropRequest& request)
{
    const QString folderPath = QDir::cleanPath(request.destination.toLocalFile());
    bool anyTravels = false;
    request.anyOnDestinationVolume = false;
    for (const QUrl& url : std::as_const(request.localFiles)) {
        if (QFileInfo(QDir::cleanPath(url.toLocalFile())).absolutePath() == folderPath)
            continue;
        anyTravels = true;
        if (DragModifierResolver::isSameVolume(url, request.destination))
            request.anyOnDestinationVolume = true;
        else
            request.anyOnOtherVolume = true;
    }
    if (!anyTravels)
        request.anyOnDestinationVolume = true;
}

bool isInTrash(const QString& folder)
{
    return TrashItemInfo::isInsideTrashItems(folder, FreedesktopTrash().homeTrashPath());
}

} // namespace

bool DropRequest::carriesAppPayload(const QMimeData* data)
{
    if (!data)
        return false;
    const QStringList formats = data->formats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [](const QString& format) { return format.startsWith(kAppTypePrefix); });
}

DropRequest DropRequest::read(const QMimeData* data, Target target, const QUrl& destination,
                              Qt::DropActions sourceActions, Qt::KeyboardModifiers modifiers,
                              bool fromThisProcess)
{
    DropRequest request;
    request.target = target;
    request.destination = destination;
    request.sourceActions = sourceActions;
    request.modifiers = modifiers;
    request.fromThisProcess = fromThisProcess;
    if (!data)
        return request;
    if (target == Target::localFolder && destination.isLocalFile())
        request.intoTrash = isInTrash(destination.toLocalFile());
    // The file URL of a remote row is made by downloading it: never ask for it here.
    request.remoteMarker = data->hasFormat(QLatin1String(RemoteDragSession::markerMimeType));
    if (request.remoteMarker) {
        // Only a drag of this process can name rows whose tab is still here.
        const auto& session = RemoteDragSession::shared().active();
        request.remoteSessionHeld =
            session && (fromThisProcess || (session->dragData && session->dragData == data));
        return request;
    }
    request.appPayload = carriesAppPayload(data);
    if (data->hasUrls()) {
        // The app's own drag as it was made; another program's URLs name real bytes.
        const auto* own = dynamic_cast<const LocalFileMimeData*>(data);
        for (const QUrl& url : own ? own->itemUrls() : data->urls()) {
            if (url.isLocalFile())
                request.localFiles.append(own ? url : FileNameBytes::internalUrl(url));
        }
    }
    if (target == Target::localFolder && destination.isLocalFile()) {
        if (request.intoTrash) {
            for (const QUrl& url : std::as_const(request.localFiles)) {
                if (isInTrash(QFileInfo(QDir::cleanPath(url.toLocalFile())).absolutePath()))
                    request.alreadyTrashed.append(url);
            }
        } else if (!request.localFiles.isEmpty()) {
            judgeVolumes(request);
        }
    }
    request.rawData = DroppedDataFile::canWrite(*data);
    request.directSave = DirectSaveDrop::offers(*data);
    return request;
}
