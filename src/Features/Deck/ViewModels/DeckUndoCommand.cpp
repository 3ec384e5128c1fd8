#include "Features/Deck/ViewModels/DeckUndoCommand.h"

#include "Features/Deck/ViewModels/DeckViewModel.h"

DeckUndoCommand::DeckUndoCommand(DeckViewModel& model, Handler undoHandler,
                                 const QString& actionName)
    : QUndoCommand(actionName)
    , m_model(&model)
    , m_undo{std::move(undoHandler)}
{
}

void DeckUndoCommand::undo()
{
    run(m_undo, m_redo);
}

void DeckUndoCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    run(m_redo, m_undo);
}

void DeckUndoCommand::record(Handler handler)
{
    // The step keeps its name both ways: Redo does again what Undo took back.
    m_recorded.append(std::move(handler));
}

void DeckUndoCommand::run(QList<Handler>& handlers, QList<Handler>& opposite)
{
    m_recorded.clear();
    if (m_model) {
        DeckUndoCommand* previous = m_model->m_runningUndoStep;
        m_model->m_runningUndoStep = this;
        const QList<Handler> toRun = std::exchange(handlers, {});
        for (auto handler = toRun.crbegin(); handler != toRun.crend(); ++handler)
            (*handler)(*m_model);
        m_model->m_runningUndoStep = previous;
    }
    opposite = std::exchange(m_recorded, {});
    setObsolete(opposite.isEmpty());
}
