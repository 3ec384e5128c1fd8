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

#include <unistd.h>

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

// Whether `folder` is a Trash's items folder or lies inside one. The home Trash is known by its
// path; another volume's (".Trash-<uid>/files", ".Trash/<uid>/files") is checked on the disk only
// when its names match.
bool isInTrash(const QString& folder)
{
    const QString homeTrash = FreedesktopTrash().homeTrashPath();
    const QString home = QDir::cleanPath(homeTrash + QStringLiteral("/files"));
    const QString cleaned = QDir::cleanPath(folder);
    if (cleaned == home || cleaned.startsWith(home + u'/'))
        return true;
    const QString uid = QString::number(::getuid());
    const QStringList parts = cleaned.split(u'/');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (parts[i] != QLatin1String("files"))
            continue;
        const bool named = parts[i - 1] == QStringLiteral(".Trash-") + uid
                           || (i >= 2 && parts[i - 1] == uid && parts[i - 2] == u".Trash");
        if (named && TrashItemInfo::isTrashItemsFolder(parts.mid(0, i + 1).join(u'/'), homeTrash))
            return true;
    }
    return false;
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
    if (target == Target::localFolder && destination.isLocalFile()) {
        request.intoTrash = isInTrash(destination.toLocalFile());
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
