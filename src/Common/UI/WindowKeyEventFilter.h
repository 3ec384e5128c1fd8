#pragma once

#include <QObject>
#include <QPointer>

class WindowCommandRouter;

// The application-wide filter that hands key presses and the back and forward mouse buttons to
// the main window's command router before any widget, menu shortcut or button sees them.
//
// Qt offers a key press to the shortcuts first (as a ShortcutOverride), then to the focus widget:
// a key press the router will take claims the override, so no menu shortcut fires for it, and
// is performed when it arrives as a key press, which then goes no further. While a text editor
// has the focus, its plain and shifted keys (typing, Return, Space, Delete) are claimed for the
// editor, so that no menu item without Command or Option takes them away; key combinations with
// Command, Option or Control still reach the menus. Main thread only.
class WindowKeyEventFilter : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application; it is removed when destroyed.
    explicit WindowKeyEventFilter(WindowCommandRouter& router, QObject* parent = nullptr);
    ~WindowKeyEventFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<WindowCommandRouter> m_router;
};
