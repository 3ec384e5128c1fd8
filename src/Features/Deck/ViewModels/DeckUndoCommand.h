#pragma once

#include <QPointer>
#include <QUndoCommand>

#include <functional>

class DeckViewModel;

// One deck step on the window's undo stack, behaving like a step of a handler-based undo manager:
// undoing runs the registered handlers, and whatever the handlers register meanwhile becomes the
// redo; redoing likewise records the next undo. A side that records nothing leaves nothing to go
// back to, so the step drops itself from the stack. The step is named after the action that made
// it, for Undo and Redo alike. Main thread only.
class DeckUndoCommand : public QUndoCommand {
public:
    using Handler = std::function<void(DeckViewModel&)>;

    DeckUndoCommand(DeckViewModel& model, Handler undoHandler, const QString& actionName);

    void undo() override;
    void redo() override;

    // Adds a handler registered while this step runs; it becomes the opposite side.
    void record(Handler handler);

private:
    void run(QList<Handler>& handlers, QList<Handler>& opposite);

    QPointer<DeckViewModel> m_model;
    QList<Handler> m_undo;
    QList<Handler> m_redo;
    QList<Handler> m_recorded;
    // The stack runs redo() when the step is pushed; the work was done already then.
    bool m_pushed = false;
};
