#pragma once

#include <QMimeData>
#include <QPoint>
#include <QWidget>

// Drags onto a widget as the platform delivers them: enter, move and drop (or leave) at one
// point. The events have no source, as a drag from another program; the offscreen platform runs
// no real drag, so a drag of this process is recognised by its own data where that matters.
namespace DragSimulation {

struct Outcome {
    bool entered = false; // the enter event was accepted
    bool hoverAccepted = false; // the move event was accepted
    Qt::DropAction hoverAction = Qt::IgnoreAction;
    bool dropped = false; // the drop was accepted
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// `data` is owned by the call. The point is in `target`'s coordinates.
Outcome fromOtherProgram(QWidget* target, QPoint point, QMimeData* data,
                         Qt::DropActions actions,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Enter, move and leave without a drop: what the cursor would show.
Outcome hover(QWidget* target, QPoint point, QMimeData* data, Qt::DropActions actions,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace DragSimulation
