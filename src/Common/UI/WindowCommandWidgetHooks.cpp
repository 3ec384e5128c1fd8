#include "Common/UI/WindowCommandWidgetHooks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

const char* slotSignature(StandardEditAction action)
{
    switch (action) {
    case StandardEditAction::copy:
        return "copy()";
    case StandardEditAction::cut:
        return "cut()";
    case StandardEditAction::paste:
        return "paste()";
    case StandardEditAction::selectAll:
        return "selectAll()";
    case StandardEditAction::undo:
        return "undo()";
    case StandardEditAction::redo:
        return "redo()";
    }
    return "";
}

} // namespace

void WindowCommandWidgetHooks::fill(WindowCommandHooks& hooks, QWidget* mainWindow,
                                    std::function<QWidget*()> compareWindow)
{
    QPointer<QWidget> main(mainWindow);
    hooks.keyWindow = [main, compareWindow = std::move(compareWindow)] {
        return keyWindow(main, compareWindow ? compareWindow() : nullptr);
    };
    hooks.isEditingText = [] { return isEditingText(); };
    hooks.sendEditAction = [](StandardEditAction action) { return sendEditAction(action); };
}

KeyWindowKind WindowCommandWidgetHooks::keyWindow(const QWidget* mainWindow,
                                                  const QWidget* compareWindow)
{
    if (QApplication::activePopupWidget())
        return KeyWindowKind::other;
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return modal ? KeyWindowKind::other : KeyWindowKind::none;
    if (modal && modal != active)
        return KeyWindowKind::other;
    if (mainWindow && active == mainWindow->window() && modal != active)
        return KeyWindowKind::main;
    if (compareWindow && active == compareWindow->window())
        return KeyWindowKind::compare;
    return KeyWindowKind::other;
}

bool WindowCommandWidgetHooks::isTextEditor(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

bool WindowCommandWidgetHooks::isEditingText()
{
    return isTextEditor(QApplication::focusWidget());
}

bool WindowCommandWidgetHooks::sendEditAction(StandardEditAction action)
{
    const QByteArray signature = QMetaObject::normalizedSignature(slotSignature(action));
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const int index = widget->metaObject()->indexOfMethod(signature.constData());
        if (index >= 0)
            return widget->metaObject()->method(index).invoke(widget, Qt::DirectConnection);
        if (widget->isWindow())
            break;
    }
    return false;
}
