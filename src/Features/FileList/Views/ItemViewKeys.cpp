#include "Features/FileList/Views/ItemViewKeys.h"

#include <QKeyEvent>

namespace ItemViewKeys {

Press read(const QKeyEvent& event)
{
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Space:
        return {Action::quickLook, false};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {Action::returnKey, false};
    case Qt::Key_Left:
        return {Action::left, extend};
    case Qt::Key_Right:
        return {Action::right, extend};
    case Qt::Key_Up:
        return {Action::up, extend};
    case Qt::Key_Down:
        return {Action::down, extend};
    default:
        if (event.matches(QKeySequence::SelectAll))
            return {Action::selectAll, false};
        return {};
    }
}

} // namespace ItemViewKeys
