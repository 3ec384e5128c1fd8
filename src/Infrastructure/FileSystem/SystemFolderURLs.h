#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Path rules for the places the app treats specially: the user's real home folder (the login
// user's: $HOME, else the password database), the cloud drive container
// ("Library/Mobile Documents" of it) and the cloud-storage provider folders
// ("Library/CloudStorage" of it, one child per provider and account).
//
// Stateless; any thread. `isWithinHomeScope` and `cloudStorageProviders` touch the disk
// (symbolic links, one folder listing); the rest are pure path rules.
class SystemFolderURLs {
public:
    SystemFolderURLs() = delete;

    static QString realHomePath();
    static QUrl realHome();
    static QUrl cloudDriveContainer();
    static QUrl cloudStorageRoot();

    // Whether `url`, symbolic links resolved, is the real home or lies below it; letter case is
    // ignored.
    static bool isWithinHomeScope(const QUrl& url);

    // The cloud domain holding `url`: its provider folder under the cloud-storage root (the root
    // itself for the root), or the whole cloud drive container; nothing outside both. Paths are
    // standardised, links not resolved, compared case-sensitively.
    static std::optional<QUrl> cloudDomainRoot(const QUrl& url);

    // The provider folders (visible children of the cloud-storage root) in the standard name
    // order; empty without a root or when it cannot be listed.
    static QList<QUrl> cloudStorageProviders();

    // "Google Drive (account)", "Dropbox", ... for a provider folder.
    static QString displayName(const QUrl& providerFolder);

    // The raw provider name and the account of a provider folder name, split at the first "-":
    // "GoogleDrive-me@x" → ("GoogleDrive", "me@x"); "Box-" → ("Box", ""); "Dropbox" → no account.
    static std::pair<QString, std::optional<QString>> providerParts(const QString& folderName);
};
