#pragma once

#include "Features/Sidebar/ViewModels/SidebarSection.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

// Where a dragged sidebar row or header was dropped: on a favourite, a location (by its location
// id), a workspace, or a section header. Plain value, any thread.
struct SidebarReorderTarget {
    enum class Kind { favorite, location, workspace, section };

    Kind kind = Kind::favorite;
    QUuid id;                                           // favorite, workspace
    QString locationID;                                 // location
    SidebarSection section = SidebarSection::favorites; // section

    static SidebarReorderTarget favorite(const QUuid& id) { return {Kind::favorite, id, {}, {}}; }
    static SidebarReorderTarget location(const QString& locationID)
    {
        return {Kind::location, {}, locationID, {}};
    }
    static SidebarReorderTarget workspace(const QUuid& id) { return {Kind::workspace, id, {}, {}}; }
    static SidebarReorderTarget forSection(SidebarSection section)
    {
        return {Kind::section, {}, {}, section};
    }

    bool operator==(const SidebarReorderTarget&) const = default;
};

Q_DECLARE_METATYPE(SidebarReorderTarget)
