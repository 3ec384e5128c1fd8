#include "Features/Sidebar/ViewModels/SidebarMode.h"

QString rawName(SidebarMode mode)
{
    return mode == SidebarMode::tree ? QStringLiteral("tree") : QStringLiteral("favorites");
}

template <> std::optional<SidebarMode> fromRaw<SidebarMode>(QStringView raw)
{
    for (SidebarMode mode : {SidebarMode::favorites, SidebarMode::tree}) {
        if (rawName(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

SidebarMode sidebarModeFromRawOrDefault(QStringView raw)
{
    return fromRaw<SidebarMode>(raw).value_or(SidebarMode::favorites);
}
