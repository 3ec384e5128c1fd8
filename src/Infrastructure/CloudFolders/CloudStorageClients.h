#pragma once

#include "Infrastructure/CloudFolders/CloudStorageProvider.h"

#include <QList>
#include <QString>

// The folders of the desktop's cloud-storage clients, found where each client records them: the
// Nextcloud and ownCloud clients' account files, Dropbox's info.json, the OneDrive client's
// sync_dir, rclone's FUSE mounts in the mount table and the cloud drives GNOME Online Accounts
// mounts under gvfs. Reads files and may list the gvfs folder: blocking-work pool only.
namespace CloudStorageClients {

// Where to look; the system's own from `systemPlaces`, a temporary home in tests.
struct Places {
    QString home;
    QString configHome;
    // $XDG_RUNTIME_DIR; gvfs mounts its drives in its "gvfs" folder.
    QString runtimeDir;
    // The kernel's mount table in fstab form.
    QString mountTable;
};

Places systemPlaces();

// One entry per synced or mounted folder, in the standard name order, each folder once. A client
// that is not set up, or whose file cannot be read or parsed, adds nothing; so does a folder that
// a file names but that is missing or not absolute.
QList<CloudStorageProvider> find(const Places& places);

} // namespace CloudStorageClients
