#include "Features/Sidebar/ViewModels/SidebarSection.h"

QString rawName(SidebarSection section)
{
    switch (section) {
    case SidebarSection::workspaces:
        return QStringLiteral("workspaces");
    case SidebarSection::favorites:
        return QStringLiteral("favorites");
    case SidebarSection::remoteConnections:
        return QStringLiteral("remoteConnections");
    case SidebarSection::locations:
        return QStringLiteral("locations");
    case SidebarSection::recentFolders:
        return QStringLiteral("recentFolders");
    case SidebarSection::tags:
        return QStringLiteral("tags");
    case SidebarSection::smartFolders:
        return QStringLiteral("smartFolders");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<SidebarSection> fromRaw<SidebarSection>(QStringView raw)
{
    for (SidebarSection section : SidebarSections::allCases()) {
        if (rawName(section) == raw)
            return section;
    }
    return std::nullopt;
}

namespace SidebarSections {

const QList<SidebarSection>& allCases()
{
    static const QList<SidebarSection> cases{
        SidebarSection::workspaces,        SidebarSection::favorites,
        SidebarSection::remoteConnections, SidebarSection::locations,
        SidebarSection::recentFolders,     SidebarSection::tags,
        SidebarSection::smartFolders};
    return cases;
}

QUuid reorderUUID(SidebarSection section)
{
    const int digit = static_cast<int>(section) + 1;
    return QUuid(QStringLiteral("5EC7000%1-0000-0000-0000-00000000000%1").arg(digit));
}

std::optional<SidebarSection> fromReorderUUID(const QUuid& uuid)
{
    for (SidebarSection section : allCases()) {
        if (reorderUUID(section) == uuid)
            return section;
    }
    return std::nullopt;
}

} // namespace SidebarSections
