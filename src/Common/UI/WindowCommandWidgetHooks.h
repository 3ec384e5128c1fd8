#pragma once

#include "Common/Utilities/WindowCommandHooks.h"

#include <QList>
#include <QMetaObject>

#include <functional>

class QObject;
class QWidget;

// The widget side of the command router's hooks: which window has the keyboard, whether a text
// editor has the focus, and handing a text action to the focused widget (or the nearest parent
// that has it, like a responder chain). Main thread only.
class WindowCommandWidgetHooks {
public:
    WindowCommandWidgetHooks() = delete;

    // Fills `keyWindow`, `isEditingText` and `sendEditAction`. `compareWindow` gives the compare
    // window while it exists (may be empty or give null).
    static void fill(WindowCommandHooks& hooks, QWidget* mainWindow,
                     std::function<QWidget*()> compareWindow = {});

    // The window that has the keyboard: `other` while a modal dialog or a popup is open or any
    // other window is active.
    static KeyWindowKind keyWindow(const QWidget* mainWindow, const QWidget* compareWindow);

    // A line edit, text edit, spin box or editable combo box, read-only ones included.
    static bool isTextEditor(const QWidget* widget);
    // Whether the application's focus widget is a text editor.
    static bool isEditingText();

    // What the text editor `widget` can take back and do again; nothing for a read-only one or
    // a widget that is no text editor.
    struct TextUndo {
        bool canUndo = false;
        bool canRedo = false;
    };
    static TextUndo textUndo(const QWidget* widget);
    // Calls `changed` (in `context`) whenever what `textUndo(widget)` says may have changed.
    static QList<QMetaObject::Connection> followTextUndo(QWidget* widget, QObject* context,
                                                         const std::function<void()>& changed);

    // Invokes the action's slot ("copy()", "selectAll()", ...) on the focus widget or its nearest
    // parent that has one; false when none has.
    static bool sendEditAction(StandardEditAction action);
};
