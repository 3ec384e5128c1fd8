#pragma once

#include <QKeySequence>
#include <QList>

// The keys of the app's commands that cannot be rebound (menus, toolbar buttons), in one table so
// that the menus, the toolbar and the shortcut conflict check agree. On Linux they follow what
// file-manager users expect there (Alt+Left goes back, Ctrl+H shows hidden files, F5 reloads,
// Ctrl+Q quits); no key uses the Super key, which the desktop keeps. Constant; any thread.
enum class FixedCommand {
    goBack,
    goForward,
    quickLookButton,
    undo,
    redo,
    newWindow,
    toggleDeck,
    newTab,
    closeTab,
    newFolder,
    quickLook,
    getInfo,
    selectAll,
    viewIcon,
    viewList,
    viewColumn,
    toggleHidden,
    toggleInspector,
    search,
    goUp,
    previousTab,
    nextTab,
    reload,
    help,
    settings,
    quit,
};

struct FixedShortcut {
    FixedCommand command;
    // The first key is the one menus show; the others act too (Ctrl+Tab beside Ctrl+PgDown).
    // Empty for a command that has no key on this system.
    QList<QKeySequence> keys;
    // Names the owner in a conflict message.
    const char* nameKey;
};

namespace FixedShortcuts {

// Every fixed command in declaration order.
const QList<FixedShortcut>& all();
const QList<QKeySequence>& keys(FixedCommand command);
// The first key; an empty sequence for a command without one.
QKeySequence key(FixedCommand command);

} // namespace FixedShortcuts
