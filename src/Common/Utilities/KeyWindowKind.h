#pragma once

// Which of the app's windows has the keyboard. Anything but the main window (a settings window,
// the compare window, a modal dialog) keeps key presses and commands away from the panels.
enum class KeyWindowKind { none, main, compare, other };
