#pragma once

#include <functional>

// Brings the main window (the top-level widget named "main") forward for the tray:
// restored when minimised, shown, raised and activated, which also activates the app. With no
// such window it runs the handler set with `setNewWindowHandler`, which opens one. Main thread.
namespace TrayWindowAccess {

void showMainWindow();

// What opens a main window when none exists; an empty handler does nothing.
void setNewWindowHandler(std::function<void()> handler);

} // namespace TrayWindowAccess
