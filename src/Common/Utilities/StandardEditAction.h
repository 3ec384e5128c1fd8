#pragma once

// The text-editing actions that a command hands to the focused text editor instead of acting on
// a panel.
enum class StandardEditAction { copy, cut, paste, selectAll, undo, redo };
