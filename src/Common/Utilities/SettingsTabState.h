#pragma once

#include <QString>

#include <optional>

// The settings tab the settings window is to show next, by the tab's raw name ("menuBar"), or
// nothing. The window selects it when shown and on "TessaplumeOpenSettingsTab", then clears it.
// Main thread.
namespace SettingsTabState {

std::optional<QString> pendingTab();
void setPendingTab(const std::optional<QString>& tab);

} // namespace SettingsTabState
