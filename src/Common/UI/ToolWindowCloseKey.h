#pragma once

class QKeyEvent;

// Escape and Ctrl+W (the desktop's Close) close the app's tool windows, as its dialogs close on
// Escape; a window asks this of the keys no field of its own took.
namespace ToolWindowCloseKey {

bool matches(const QKeyEvent& event);

} // namespace ToolWindowCloseKey
