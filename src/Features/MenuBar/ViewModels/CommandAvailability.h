#pragma once

#include <QString>

#include <optional>

// What the main window's commands can act on at one moment, read from the active tab, the
// clipboard and the undo journals. A plain value.
struct CommandContext {
    // Selected and displayed items of the active tab's folder; none for a tab whose items the
    // window does not read (a remote tab), which then decides for itself.
    std::optional<int> selectionCount;
    int itemCount = 0;
    // The clipboard holds items to paste.
    bool canPaste = false;
    // A file operation or a window edit (deck) can be undone.
    bool canUndo = false;
    // An undone window edit can be done again.
    bool canRedo = false;
    // A text field of the main window has the keyboard focus; Undo and Redo are then its own.
    bool isEditingText = false;
    // That field holds typing to take back, or taken back to do again (never a read-only one).
    bool textCanUndo = false;
    bool textCanRedo = false;
    bool canGoBack = false;
    bool canGoForward = false;
    bool canGoUp = false;
    // Tabs of the active panel.
    int tabCount = 1;
    // The active tab shows a Trash or a folder in one, where only the Trash's own commands may
    // add or change items (each item there needs its record of where it came from).
    bool showsTrash = false;

    bool operator==(const CommandContext&) const = default;
};

// Whether a command of the menu bar or the toolbar can act, so that a command that would do
// nothing is shown disabled. Commands are named by their item's title key ("menu.close_tab",
// "toolbar.copy"); a key this table does not know is always available. Pure; any thread.
namespace CommandAvailability {

bool isAvailable(const QString& commandID, const CommandContext& context);

// Whether `commandID` names a command whose availability follows the context.
bool followsContext(const QString& commandID);

} // namespace CommandAvailability
