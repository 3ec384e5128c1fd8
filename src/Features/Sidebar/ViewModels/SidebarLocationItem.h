#pragma once

#include <QString>
#include <QUrl>

// One row of the sidebar's Locations: a mounted volume, a cloud-storage client's folder or the
// Trash. `id` is its stable text id ("volume:<path>", "cloud:<path>", "trash"), the one stored in
// "sidebarLocationsOrder". Plain value.
struct SidebarLocationItem {
    enum class Kind { volume, cloud, trash };

    QString id;
    Kind kind = Kind::volume;
    QUrl url;
    QString title;
    QString icon;

    bool operator==(const SidebarLocationItem&) const = default;
};
