#pragma once

#include "Domain/Models/LayoutRatios.h"

class UserDefaults;

// Moves the window's state in and out of workspace snapshots. The split ratios of a workspace
// mirror thirteen user-defaults keys. Main thread.
namespace WorkspaceSessionBridge {

// The ratios stored under the thirteen keys; a key that is unset or holds no number gives no
// value.
LayoutRatios currentLayout(const UserDefaults& defaults);
LayoutRatios currentLayout();

// Stores every ratio that has a value; keys of the others keep what they hold.
void applyLayout(const LayoutRatios& layout, UserDefaults& defaults);
void applyLayout(const LayoutRatios& layout);

} // namespace WorkspaceSessionBridge
