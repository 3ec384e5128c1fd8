#pragma once

#include "Domain/Models/KeyShortcut.h"
#include "Domain/Models/ShortcutAction.h"

#include <QString>

#include <optional>

class UserDefaults;

// Whether a key binding is already taken: by another rebindable command (its effective binding,
// read afresh), by a key the app keeps for itself (FixedShortcuts), or by the workspace keys
// (Alt+0 to Alt+9). Main thread (texts are localised).
namespace ShortcutConflict {

// The localised name of whatever already uses `candidate`, or nothing when it is free. Commands
// are checked first, in their declaration order, skipping `editing`; then the fixed keys.
std::optional<QString> conflictName(const KeyShortcut& candidate, ShortcutAction editing,
                                    const UserDefaults& defaults);

} // namespace ShortcutConflict
