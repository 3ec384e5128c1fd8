#include "Features/DragAndDrop/ViewModels/DropRequest.h"

#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/LocalFileMimeData.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"
#include "Features/DragAndDrop/ViewModels/DroppedDataFile.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QString kAppTypePrefix = QStringLiteral("application/x-tessaplume");

// What a drag's files say whatever the target under the pointer, worked out once per drag: a
// view reads the request on every pointer move, so that each move costs the number of folders
// the files come from and the depth of the target, not the number of files.
struct DraggedFiles {
    // The URLs as the drag gave them. Held so that their shared data cannot be freed and
    // reused: a drag that gives the same list again is this drag.
    QList<QUrl> given;
    // Given by the app's own drag, whose URLs need no turning back into real bytes.
    bool own = false;
    // The table the devices were read from.
    QList<MountEntry> mounts;
    QList<QUrl> localFiles;
    // The clean path of each file.
    QSet<QString> paths;
    // The folders that hold them, and for each file the index of its folder.
    QStringList folders;
    QList<qsizetype> folderOf;
    // Each distinct folder and device of a file: the device of the mount that holds the file
    // (nothing when no mount does).
    struct Place {
        qsizetype folder = 0;
        std::optional<QString> device;
    };
    QList<Place> places;
};

DraggedFiles readFiles(QList<QUrl> given, bool own, QList<MountEntry> mounts)
{
    DraggedFiles files;
    files.given = std::move(given);
    files.own = own;
    files.mounts = std::move(mounts);
    QHash<QString, qsizetype> folderIndex;
    QSet<QString> seenPlaces;
    for (const QUrl& url : std::as_const(files.given)) {
        if (!url.isLocalFile())
            continue;
        files.localFiles.append(own ? url : FileNameBytes::internalUrl(url));
        const QString path = QDir::cleanPath(files.localFiles.constLast().toLocalFile());
        files.paths.insert(path);
        const QString folder = QFileInfo(path).absolutePath();
        auto found = folderIndex.constFind(folder);
        if (found == folderIndex.cend()) {
            found = folderIndex.insert(folder, files.folders.size());
            files.folders.append(folder);
        }
        files.folderOf.append(*found);
        const auto mount = MountTable::mountOf(files.mounts, path);
        // Files of a search come from as many folders: each place is looked up, not searched.
        const QString placeKey =
            QString::number(*found) + (mount ? u'=' + mount->device : QStringLiteral("-"));
        if (!seenPlaces.contains(placeKey)) {
            seenPlaces.insert(placeKey);
            files.places.append({*found, mount ? std::optional(mount->device) : std::nullopt});
        }
    }
    return files;
}

// The files of the drag `data`, read again only when the drag or the mount table changed.
// Main thread.
const DraggedFiles& draggedFiles(const QMimeData& data)
{
    static std::optional<DraggedFiles> last;
    // The app's own drag as it was made; another program's URLs name real bytes.
    const auto* own = dynamic_cast<const LocalFileMimeData*>(&data);
    QList<QUrl> given = own ? own->itemUrls() : data.urls();
    QList<MountEntry> mounts = DragModifierResolver::currentMounts();
    if (!last || last->own != (own != nullptr) || last->given != given || last->mounts != mounts)
        last = readFiles(std::move(given), own != nullptr, std::move(mounts));
    return *last;
}

// Whether `folder` is one of `paths` or lies inside one: every path that would hold it, as
// `folder` itself, or a leading part of it up to a separator, with or without that separator.
bool insideAny(const QString& folder, const QSet<QString>& paths)
{
    if (paths.contains(folder))
        return true;
    for (qsizetype at = folder.indexOf(u'/'); at >= 0; at = folder.indexOf(u'/', at + 1)) {
        if (paths.contains(folder.left(at)) || paths.contains(folder.left(at + 1)))
            return true;
    }
    return false;
}

// Which file systems the files would travel from into the destination folder: files already
// there say nothing, unless they are all there.
void judgeVolumes(DropRequest& request, const DraggedFiles& files)
{
    const QString folderPath = QDir::cleanPath(request.destination.toLocalFile());
    const auto to = MountTable::mountOf(files.mounts, folderPath);
    bool anyTravels = false;
    request.anyOnDestinationVolume = false;
    for (const DraggedFiles::Place& place : files.places) {
        if (files.folders[place.folder] == folderPath)
            continue;
        anyTravels = true;
        // A place no mount holds counts as the destination's file system.
        if (!place.device || !to || *place.device == to->device)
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
    if (!data->hasUrls()) {
        request.rawData = DroppedDataFile::canWrite(*data);
        request.directSave = DirectSaveDrop::offers(*data);
        return request;
    }
    const DraggedFiles& files = draggedFiles(*data);
    request.localFiles = files.localFiles;
    if (target == Target::localFolder && !files.localFiles.isEmpty()) {
        const QString folder = QDir::cleanPath(destination.toLocalFile());
        request.destinationInsideFiles = insideAny(folder, files.paths);
        request.anyOutsideDestination =
            std::any_of(files.folders.cbegin(), files.folders.cend(),
                        [&](const QString& held) { return held != folder; });
    }
    if (target == Target::localFolder && destination.isLocalFile()) {
        if (request.intoTrash) {
            QList<bool> trashedFolder;
            for (const QString& folder : files.folders)
                trashedFolder.append(isInTrash(folder));
            if (trashedFolder.contains(true)) {
                for (qsizetype i = 0; i < files.localFiles.size(); ++i) {
                    if (trashedFolder[files.folderOf[i]])
                        request.alreadyTrashed.append(files.localFiles[i]);
                }
            }
        } else if (!request.localFiles.isEmpty()) {
            judgeVolumes(request, files);
        }
    }
    request.rawData = DroppedDataFile::canWrite(*data);
    request.directSave = DirectSaveDrop::offers(*data);
    return request;
}
