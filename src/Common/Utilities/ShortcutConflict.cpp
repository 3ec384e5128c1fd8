#include "Common/Utilities/ShortcutConflict.h"

#include "Common/Utilities/FixedShortcuts.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Domain/Support/Localization.h"

namespace ShortcutConflict {

std::optional<QString> conflictName(const KeyShortcut& candidate, ShortcutAction editing,
                                    const UserDefaults& defaults)
{
    for (ShortcutAction action : allShortcutActions()) {
        if (action == editing)
            continue;
        if (ShortcutStore::current(action, defaults) == candidate)
            return L10n::text(ShortcutActions::localizationKey(action));
    }
    const std::optional<QKeySequence> sequence = KeyShortcutKeys::keyEquivalent(candidate);
    if (!sequence)
        return std::nullopt;
    for (const FixedShortcut& fixed : FixedShortcuts::all()) {
        if (fixed.keys.contains(*sequence))
            return L10n::text(fixed.nameKey);
    }
    // Alt with a digit switches workspaces.
    const quint64 mainModifiers =
        KeyShortcut::shift | KeyShortcut::control | KeyShortcut::option | KeyShortcut::command;
    if ((candidate.modifierRaw & mainModifiers) == KeyShortcut::option && candidate.key.size() == 1
        && candidate.key.at(0).isDigit())
        return L10n::text("menu.workspace");
    return std::nullopt;
}

} // namespace ShortcutConflict
