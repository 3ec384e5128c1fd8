#pragma once

class QMenu;
class UserDefaults;

// Where a user reaches the themes: the section at the top of the settings window's Appearance
// tab, and the View menu's theme items, which open that section. Main thread.
namespace MainWindowThemes {

// Over `defaults` (the window's settings), which must outlive the menu. A theme file found
// damaged is told as every damaged state file is (DamagedStateNoticeBox).
void install(QMenu& viewMenu, UserDefaults& defaults);

} // namespace MainWindowThemes
