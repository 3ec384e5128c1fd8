#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// How the sidebar's background image is sized: to the toolbar's aspect ratio or to the sidebar's
// height. Stored by case name under "sidebarImageFit"; text that names no case reads as the
// default.
enum class SidebarImageFit { toolbarRatio, sidebarHeight };

inline constexpr std::array<SidebarImageFit, 2> allSidebarImageFits{SidebarImageFit::toolbarRatio,
                                                                    SidebarImageFit::sidebarHeight};

namespace SidebarImageFitSetting {
inline const QString key = Setting::sidebarImageFit.key;
inline constexpr SidebarImageFit defaultValue = SidebarImageFit::sidebarHeight;
} // namespace SidebarImageFitSetting

QString rawName(SidebarImageFit value);
// The case named exactly `raw`, or nothing.
template <> std::optional<SidebarImageFit> fromRaw<SidebarImageFit>(QStringView raw);
// The stored text's case, or the default for any other text.
SidebarImageFit sidebarImageFitFromRawOrDefault(QStringView raw);
