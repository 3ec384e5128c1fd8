#pragma once

#include "Domain/Models/FileItem.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The Trash as Linux file managers show it: the items of all of this user's Trashes (the home
// Trash and those at the tops of mounted volumes) in one list, each with where it came from and
// when it went, from the Trash's records. Blocking (one listing per Trash, one record read per
// item); any thread.
namespace TrashListing {

// The top folders of the mounted volumes whose Trash the listing looks into: local disks and
// partitions only, as the mount table lists them. Network shares and user-space file systems
// are left out; one that stopped answering would hold the whole Trash up.
QList<QUrl> localVolumes();

// The volumes the app's Trash looks into: `localVolumes` unless the source was replaced. Tests
// replace it, so that no test lists or empties the Trash of one of the machine's disks. Any
// thread; set before any listing.
using VolumeSource = QList<QUrl> (*)();
void setVolumeSource(VolumeSource source);
QList<QUrl> volumes();

// The item folders ("files") of this user's Trashes: the home Trash's first, made when missing
// (an account that never trashed anything still has a Trash to open), then each real Trash at
// the top of one of `volumes` that exists.
QStringList itemFolders(const FreedesktopTrash& trash, const QList<QUrl>& volumes);

// The listing of the Trash item folder `folder`: for the home Trash's, the items of every folder
// `itemFolders` gives (a volume's Trash that cannot be read is left out); for another, its own.
// Each item carries its record's original path and deletion date. Throws FileSystemError when
// `folder` cannot be listed.
QList<FileItem> list(const FreedesktopTrash& trash, const QString& folder, bool includeHidden,
                     const QList<QUrl>& volumes);

// Empties the Trash whose item folder is `folder` for good; for the home Trash's, every Trash of
// `itemFolders`. The names of the items that could not be removed.
QStringList empty(const FreedesktopTrash& trash, const QString& folder,
                  const QList<QUrl>& volumes);
// What the user is told of the items `empty` could not remove, named as the list shows names.
QString emptyFailure(const QStringList& failed);

} // namespace TrashListing
