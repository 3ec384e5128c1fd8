#pragma once

#include "Infrastructure/CloudFolders/CloudStorageProvider.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Path rules for the places the app treats specially: the user's real home folder (the login
// user's: $HOME, else the password database) and the folders of the desktop's cloud-storage
// clients.
//
// Any thread. `isWithinHomeScope` and `cloudStorageProviders` touch the disk (symbolic links, the
// clients' files); the rest are path rules. The provider folders last found are remembered, so
// the rules that need them never ask the disk.
class SystemFolderURLs {
public:
    SystemFolderURLs() = delete;

    static QString realHomePath();
    static QUrl realHome();

    // Whether `url`, symbolic links resolved, is the real home or lies below it; letter case is
    // ignored.
    static bool isWithinHomeScope(const QUrl& url);

    // The cloud domain holding `url`: the innermost known provider folder that holds it; nothing
    // outside them. Paths are standardised, links not resolved, compared case-sensitively.
    static std::optional<QUrl> cloudDomainRoot(const QUrl& url);

    // The folders of the cloud-storage clients (`CloudStorageClients`) in the standard order of
    // their names; remembered for the rules below. Blocking-work pool only.
    static QList<QUrl> cloudStorageProviders();
    // The providers the last `cloudStorageProviders` found; asks no disk.
    static QList<CloudStorageProvider> knownCloudStorageProviders();

    // "Nextcloud (ann@cloud.example.org)", "Dropbox", ... for a known provider folder; the
    // folder's name for any other.
    static QString displayName(const QUrl& providerFolder);
};
