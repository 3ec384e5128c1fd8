#include "Common/UI/WindowCommandWidgetHooks.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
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

// The line a line edit, an editable combo box or a spin box types in.
const QLineEdit* lineEditOf(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->lineEdit();
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return widget->findChild<const QLineEdit*>();
    return qobject_cast<const QLineEdit*>(widget);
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

WindowCommandWidgetHooks::TextUndo WindowCommandWidgetHooks::textUndo(const QWidget* widget)
{
    if (const QLineEdit* field = lineEditOf(widget))
        return field->isReadOnly() ? TextUndo{}
                                   : TextUndo{field->isUndoAvailable(), field->isRedoAvailable()};
    const QTextDocument* document = nullptr;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget); text && !text->isReadOnly())
        document = text->document();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget); text && !text->isReadOnly())
        document = text->document();
    return document ? TextUndo{document->isUndoAvailable(), document->isRedoAvailable()}
                    : TextUndo{};
}

QList<QMetaObject::Connection>
WindowCommandWidgetHooks::followTextUndo(QWidget* widget, QObject* context,
                                         const std::function<void()>& changed)
{
    // Typing, undo and redo all change a field's text; a text document says when its undo
    // comes and goes.
    QList<QMetaObject::Connection> connections;
    if (const QLineEdit* field = lineEditOf(widget))
        connections << QObject::connect(field, &QLineEdit::textChanged, context, changed);
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        connections << QObject::connect(text, &QTextEdit::undoAvailable, context, changed)
                    << QObject::connect(text, &QTextEdit::redoAvailable, context, changed);
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        connections << QObject::connect(text, &QPlainTextEdit::undoAvailable, context, changed)
                    << QObject::connect(text, &QPlainTextEdit::redoAvailable, context, changed);
    return connections;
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
