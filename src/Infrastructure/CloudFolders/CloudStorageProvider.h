#pragma once

#include <QString>
#include <QUrl>

// A folder a cloud-storage client keeps in sync or mounts, with the name the user knows it by:
// "Nextcloud (ann@cloud.example.org)", "Dropbox", "Google Drive (ann@gmail.com)".
struct CloudStorageProvider {
    QUrl folder;
    QString name;

    bool operator==(const CloudStorageProvider&) const = default;
};
