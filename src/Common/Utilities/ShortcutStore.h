#pragma once

#include "Domain/Models/KeyShortcut.h"
#include "Domain/Models/ShortcutAction.h"

#include <QString>

class UserDefaults;

// The effective key binding of each ShortcutAction: the one the user stored under
// "shortcut." + the action's raw value (the binding's JSON text), else the built-in default.
// Nothing is cached, so a binding changed in the settings applies from the next read. Reads
// from any thread.
class ShortcutStore {
public:
    ShortcutStore() = delete;

    // "shortcut.fileCopy".
    static QString storageKey(ShortcutAction action);

    // The stored binding; the default when none is stored or it cannot be decoded.
    static KeyShortcut current(ShortcutAction action, const UserDefaults& defaults);
    static KeyShortcut current(ShortcutAction action);

    static KeyShortcut defaultShortcut(ShortcutAction action);
};
