#pragma once

#include "Features/MenuBar/Views/MenuBarCommands.h"

class MainWindow;

// What ties the main window to the settings window: the File menu's "Settings…" and "Quit", and
// requests from elsewhere (the tray popup, "TessaplumeOpenSettingsTab" with a pending tab) that
// open the settings window on a tab. Main thread.
namespace MainWindowSettings {

MenuBarCommands::Actions menuActions(MainWindow& window);
// Opens the settings window when a tab is requested while none is open; gives its Appearance tab
// the theme section, whose unapplied preview ends when the window closes.
void observeOpenRequests(MainWindow& window);

} // namespace MainWindowSettings
