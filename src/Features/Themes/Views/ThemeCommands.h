#pragma once

class QMenu;
class QWidget;
class ThemeManager;
class UserDefaults;

// The theme items of the View menu: "Save Theme…", "Import Theme…", "Export Theme…" (the applied
// theme) and the "Themes" submenu, which lists the saved themes (choosing one applies it, the
// applied one is checked) and opens the themes window. Main thread only.
namespace ThemeCommands {

// `window` parents the themes window; manager, defaults and window outlive the menu.
void install(QMenu& viewMenu, ThemeManager& manager, UserDefaults& defaults, QWidget* window);

} // namespace ThemeCommands
