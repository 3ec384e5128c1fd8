#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The seven sections of the sidebar column, in their default order. Stored by raw name (the case
// name) in "sidebarSectionOrder". Each has a fixed drag identity that never changes between
// launches, so a dragged header and the header it lands on name the same section everywhere.
enum class SidebarSection {
    workspaces,
    favorites,
    remoteConnections,
    locations,
    recentFolders,
    tags,
    smartFolders
};

QString rawName(SidebarSection section);
template <> std::optional<SidebarSection> fromRaw<SidebarSection>(QStringView raw);

namespace SidebarSections {
// The seven sections, in default order.
const QList<SidebarSection>& allCases();
// "5EC70001-0000-0000-0000-000000000001" for `workspaces` through "…0007" for `smartFolders`.
QUuid reorderUUID(SidebarSection section);
// The section whose reorder UUID is `uuid`; nothing for any other UUID.
std::optional<SidebarSection> fromReorderUUID(const QUuid& uuid);
} // namespace SidebarSections
