#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

// Whether the menu-bar extra (the tray icon) is shown. Stored by case name under
// "menuBarVisibility"; an absent key or any text other than "shown" reads as hidden.
enum class MenuBarVisibility { shown, hidden };

namespace MenuBarVisibilitySetting {
inline const QString key = Setting::menuBarVisibility.key;
inline constexpr MenuBarVisibility defaultValue = MenuBarVisibility::hidden;
} // namespace MenuBarVisibilitySetting

QString rawName(MenuBarVisibility value);
// The case named exactly `raw`, or nothing.
template <> std::optional<MenuBarVisibility> fromRaw<MenuBarVisibility>(QStringView raw);
// The stored text's case, hidden for any other text.
MenuBarVisibility menuBarVisibilityFromRawOrDefault(QStringView raw);
