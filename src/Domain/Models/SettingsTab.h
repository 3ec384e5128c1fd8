#pragma once

#include "Domain/Support/RawName.h"

#include <QString>

#include <array>

// The six tabs of the settings window, in their order; stored and requested by raw name.
enum class SettingsTab { general, sidebar, tessaplume, menuBar, shortcuts, appearance };

inline constexpr std::array<SettingsTab, 6> allSettingsTabs{
    SettingsTab::general,   SettingsTab::sidebar,   SettingsTab::tessaplume,
    SettingsTab::menuBar,   SettingsTab::shortcuts, SettingsTab::appearance};

// "general", "menuBar", ...
QString rawName(SettingsTab tab);
// The tab named exactly `raw` (case-sensitive), or nothing.
template <> std::optional<SettingsTab> fromRaw<SettingsTab>(QStringView raw);
