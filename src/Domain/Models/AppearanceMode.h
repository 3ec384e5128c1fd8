#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// The app's colour appearance: follow the system, or always light or dark. Stored by case name
// under "appearanceMode"; text that names no case reads as the default.
enum class AppearanceMode { system, light, dark };

inline constexpr std::array<AppearanceMode, 3> allAppearanceModes{
    AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};

namespace AppearanceModeSetting {
inline const QString key = Setting::appearanceMode.key;
inline constexpr AppearanceMode defaultValue = AppearanceMode::system;
} // namespace AppearanceModeSetting

QString rawName(AppearanceMode value);
// The case named exactly `raw`, or nothing.
template <> std::optional<AppearanceMode> fromRaw<AppearanceMode>(QStringView raw);
// The stored text's case, or the default for any other text.
AppearanceMode appearanceModeFromRawOrDefault(QStringView raw);
