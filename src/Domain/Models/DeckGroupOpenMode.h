#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// How a deck folder group opens: when the pointer rests on it, or on a click. Stored by case name
// under "tessaplumeGroupOpenMode"; text that names no case reads as the default.
enum class DeckGroupOpenMode { hover, click };

inline constexpr std::array<DeckGroupOpenMode, 2> allDeckGroupOpenModes{
    DeckGroupOpenMode::hover, DeckGroupOpenMode::click};

namespace DeckGroupOpenModeSetting {
inline const QString key = Setting::tessaplumeGroupOpenMode.key;
inline constexpr DeckGroupOpenMode defaultValue = DeckGroupOpenMode::click;
} // namespace DeckGroupOpenModeSetting

QString rawName(DeckGroupOpenMode value);
// The case named exactly `raw`, or nothing.
template <>
std::optional<DeckGroupOpenMode> fromRaw<DeckGroupOpenMode>(QStringView raw);
// The stored text's case, or the default for any other text.
DeckGroupOpenMode tessaplumeGroupOpenModeFromRawOrDefault(QStringView raw);
