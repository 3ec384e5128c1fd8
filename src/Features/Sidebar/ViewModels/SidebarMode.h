#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <optional>

// The sidebar's two layouts, stored by raw name under "sidebarMode": the sections or the folder
// tree. A stored text that names neither reads as `favorites`.
enum class SidebarMode { favorites, tree };

QString rawName(SidebarMode mode);
template <> std::optional<SidebarMode> fromRaw<SidebarMode>(QStringView raw);
SidebarMode sidebarModeFromRawOrDefault(QStringView raw);

namespace SidebarModeSetting {
inline const QString key = Setting::sidebarMode.key;
} // namespace SidebarModeSetting
