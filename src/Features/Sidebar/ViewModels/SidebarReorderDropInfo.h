#pragma once

#include "Features/Sidebar/ViewModels/SidebarReorderTarget.h"

#include <QMetaType>
#include <QUuid>

// The object of "TessaplumeSidebarReorderDrop": the dragged row's id (for a section header, the
// section's reorder UUID) and where it was dropped.
struct SidebarReorderDropInfo {
    QUuid dropped;
    SidebarReorderTarget target;

    bool operator==(const SidebarReorderDropInfo&) const = default;
};

Q_DECLARE_METATYPE(SidebarReorderDropInfo)
