#pragma once

#include <functional>

class QMenu;
class ThemeManager;
class ThemeSectionView;

// The theme items of the View menu: "Save Theme…", "Import Theme…", "Export Theme…" (the applied
// theme) and the "Themes" submenu, which lists the saved themes (choosing one applies it, the
// applied one is checked) and shows the themes section. Main thread only.
namespace ThemeCommands {

// Shows the themes section (the settings window's) and returns it; null when it cannot.
using SectionOpener = std::function<ThemeSectionView*()>;

// The manager outlives the menu.
void install(QMenu& viewMenu, ThemeManager& manager, SectionOpener openSection);

} // namespace ThemeCommands
