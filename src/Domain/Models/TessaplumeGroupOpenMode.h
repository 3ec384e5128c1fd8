#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// How a deck folder group opens: when the pointer rests on it, or on a click. Stored by case name
// under "tessaplumeGroupOpenMode"; text that names no case reads as the default.
enum class TessaplumeGroupOpenMode { hover, click };

inline constexpr std::array<TessaplumeGroupOpenMode, 2> allTessaplumeGroupOpenModes{
    TessaplumeGroupOpenMode::hover, TessaplumeGroupOpenMode::click};

namespace TessaplumeGroupOpenModeSetting {
inline const QString key = Setting::tessaplumeGroupOpenMode.key;
inline constexpr TessaplumeGroupOpenMode defaultValue = TessaplumeGroupOpenMode::click;
} // namespace TessaplumeGroupOpenModeSetting

QString rawName(TessaplumeGroupOpenMode value);
// The case named exactly `raw`, or nothing.
template <>
std::optional<TessaplumeGroupOpenMode> fromRaw<TessaplumeGroupOpenMode>(QStringView raw);
// The stored text's case, or the default for any other text.
TessaplumeGroupOpenMode tessaplumeGroupOpenModeFromRawOrDefault(QStringView raw);
