#include "Support/DragSimulation.h"

#include <QApplication>
#include <QDragEnterEvent>

#include <memory>

namespace DragSimulation {

namespace {

// Sends the entry and one move; false when the target refused the entry.
bool enter(QWidget* target, QPoint point, const QMimeData* data, Qt::DropActions actions,
           Qt::KeyboardModifiers modifiers, Outcome& outcome)
{
    QDragEnterEvent entry(point, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &entry);
    outcome.entered = entry.isAccepted();
    if (!outcome.entered)
        return false;
    QDragMoveEvent move(point, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
    outcome.hoverAccepted = move.isAccepted();
    outcome.hoverAction = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    return true;
}

} // namespace

Outcome fromOtherProgram(QWidget* target, QPoint point, QMimeData* data, Qt::DropActions actions,
                         Qt::KeyboardModifiers modifiers)
{
    std::unique_ptr<QMimeData> owned(data);
    Outcome outcome;
    if (!enter(target, point, data, actions, modifiers, outcome))
        return outcome;
    QDropEvent drop(point, actions, data, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    outcome.dropped = drop.isAccepted();
    outcome.dropAction = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    return outcome;
}

Outcome hover(QWidget* target, QPoint point, QMimeData* data, Qt::DropActions actions,
              Qt::KeyboardModifiers modifiers)
{
    std::unique_ptr<QMimeData> owned(data);
    Outcome outcome;
    if (enter(target, point, data, actions, modifiers, outcome)) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
    }
    return outcome;
}

} // namespace DragSimulation
