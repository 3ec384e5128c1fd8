#include "Features/DragAndDrop/ViewModels/DropRequest.h"

#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/LocalFileMimeData.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"
#include "Features/DragAndDrop/ViewModels/DroppedDataFile.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>

#include <algorithm>

namespace {

const QString kAppTypePrefix = QStringLiteral("application/x-tessaplume");

// Whether the files would travel within one file system into `folder`: a file already there says
// nothing about the others.
bool withinOneVolume(const QList<QUrl>& files, const QUrl& folder)
{
    const QString folderPath = QDir::cleanPath(folder.toLocalFile());
    const auto elsewhere = std::find_if(files.cbegin(), files.cend(), [&](const QUrl& url) {
        return QFileInfo(QDir::cleanPath(url.toLocalFile())).absolutePath() != folderPath;
    });
    return DragModifierResolver::isSameVolume(elsewhere != files.cend() ? *elsewhere
                                                                        : files.first(),
                                              folder);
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
    if (target == Target::localFolder && !request.localFiles.isEmpty() && destination.isLocalFile())
        request.sameVolume = withinOneVolume(request.localFiles, destination);
    request.rawData = DroppedDataFile::canWrite(*data);
    request.directSave = DirectSaveDrop::offers(*data);
    return request;
}
