#pragma once

#include <functional>

class QWidget;

// The question asked before the Trash is emptied for good, wherever the user asks for it (a
// panel showing the Trash, the sidebar's Trash). Main thread.
namespace EmptyTrashConfirmation {

// Asks, window-modal over `parent`, and runs `onConfirmed` when the user agrees; nothing when
// they cancel. Returns at once. The box is named "emptyTrashConfirmation".
void ask(QWidget* parent, std::function<void()> onConfirmed);

} // namespace EmptyTrashConfirmation
