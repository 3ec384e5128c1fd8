#pragma once

#include <QList>
#include <QMetaType>
#include <QUrl>
#include <QUuid>

#include <optional>

// The object of "TessaplumeSidebarFavoriteInsert": items dropped on a favourite row, to become
// favourites just before `beforeID` (at the end when it is none).
struct SidebarFavoriteInsertInfo {
    QList<QUrl> urls;
    std::optional<QUuid> beforeID;

    bool operator==(const SidebarFavoriteInsertInfo&) const = default;
};

Q_DECLARE_METATYPE(SidebarFavoriteInsertInfo)
