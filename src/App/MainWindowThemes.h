#pragma once

class QMenu;
class QWidget;
class UserDefaults;

// Where a user reaches the themes: the section at the top of the settings window's Appearance
// tab, and the View menu's theme items, which open that section. Main thread.
namespace MainWindowThemes {

// Over `defaults` (the window's settings), which must outlive the menu. A theme file found
// damaged is told in a notice over `window` (a damaged store's is shown the same way), once the
// window's loop runs.
void install(QMenu& viewMenu, UserDefaults& defaults, QWidget& window);

} // namespace MainWindowThemes
