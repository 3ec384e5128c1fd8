#pragma once

class UserDefaults;

// What pressing the toolbar's queue button does to the right sidebar: hides it when it is shown
// on its queue tab, else shows it on that tab. Pressing twice opens and closes the queue tab.
// Main thread (it writes user defaults).
namespace RightSidebarQueueToggle {

void toggle(UserDefaults& defaults);

} // namespace RightSidebarQueueToggle
