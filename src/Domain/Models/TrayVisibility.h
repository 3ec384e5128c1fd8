#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

// Whether the tray icon is shown. Stored by case name under
// "menuBarVisibility"; an absent key or any text other than "shown" reads as hidden.
enum class TrayVisibility { shown, hidden };

namespace TrayVisibilitySetting {
inline const QString key = Setting::menuBarVisibility.key;
inline constexpr TrayVisibility defaultValue = TrayVisibility::hidden;
} // namespace TrayVisibilitySetting

QString rawName(TrayVisibility value);
// The case named exactly `raw`, or nothing.
template <> std::optional<TrayVisibility> fromRaw<TrayVisibility>(QStringView raw);
// The stored text's case, hidden for any other text.
TrayVisibility trayVisibilityFromRawOrDefault(QStringView raw);
