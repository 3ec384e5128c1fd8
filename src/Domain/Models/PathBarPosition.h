#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// Where a panel shows its path bar. Stored by case name under "pathBarPosition"; text that names no
// case reads as the default.
enum class PathBarPosition { top, bottom };

inline constexpr std::array<PathBarPosition, 2> allPathBarPositions{PathBarPosition::top,
                                                                    PathBarPosition::bottom};

namespace PathBarPositionSetting {
inline const QString key = Setting::pathBarPosition.key;
inline constexpr PathBarPosition defaultValue = PathBarPosition::top;
} // namespace PathBarPositionSetting

QString rawName(PathBarPosition value);
// The case named exactly `raw`, or nothing.
template <> std::optional<PathBarPosition> fromRaw<PathBarPosition>(QStringView raw);
// The stored text's case, or the default for any other text.
PathBarPosition pathBarPositionFromRawOrDefault(QStringView raw);
