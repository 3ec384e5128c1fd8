#pragma once

#include "Common/Utilities/WindowCommandHooks.h"
#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/KeyShortcut.h"
#include "Domain/Models/MenuCommand.h"
#include "Domain/Models/ShortcutAction.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

class FootprintsStore;
class NavigationCoordinator;
class NotificationCenter;
class QKeyEvent;
class UserDefaults;

// Turns every command of the main window that is not a click on a file item into an action: on
// the active panel (posted as a panel command whose object is the coordinator's active panel,
// for that panel's listeners to carry out), on the NavigationCoordinator, on the window's pane
// layout or on a window-wide service. Commands arrive from the keyboard (`matchKey`), the extra
// mouse buttons, the menu bar's "TessaplumeRunShortcut" and "TessaplumeRunMenuCommand"
// notifications and the toolbar, which calls the operations directly.
//
// Only the main window's commands act on panels: while another window of the app (settings,
// compare, a modal dialog) has the keyboard, key presses pass through untouched and the run
// notifications reach at most that window's focused text editor. A focused text editor always
// gets its key presses unchanged.
//
// The effective shortcuts are read at every key press (up to 32 settings reads), so a binding
// changed in the settings applies from the next key press. Main thread only.
class WindowCommandRouter : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults* defaults = nullptr;            // bindings, "terminalApp"; null: standard
        NotificationCenter* notifications = nullptr; // null: the default centre
        FootprintsStore* footprints = nullptr;       // the window's undo journal
    };

    // Fixed keys matched after the rebindable actions: Delete goes back (only while the active
    // panel can), Command-Down opens the selection, Y shows Quick Look, Shift-Command-D moves to
    // the next pane layout.
    enum class HiddenKey { goBack, openSelection, quickLook, nextLayout };

    // What a key press stands for.
    using KeyCommand = std::variant<QUuid, ShortcutAction, HiddenKey>;

    WindowCommandRouter(NavigationCoordinator& coordinator, Services services,
                        WindowCommandHooks hooks, QObject* parent = nullptr);

    // Starts handling "TessaplumeRunShortcut", "TessaplumeRunMenuCommand", "TessaplumeUndo" and
    // "TessaplumeRedo" for as long as the router lives; objects that name no action or command
    // are ignored.
    void observeNotifications();

    // The command a key press stands for, or nothing: nothing unless the main window has the
    // keyboard and no text editor the focus; then Option with ` or a digit that names a
    // workspace (its id), else the first action in declaration order whose effective binding
    // equals the key press exactly, else a hidden key. Has no effect.
    std::optional<KeyCommand> commandForKey(const QKeyEvent& event) const;
    // Performs the key press's command; true when it did, so the key press is consumed.
    bool matchKey(const QKeyEvent& event);
    void perform(const KeyCommand& command);

    // Back and forward mouse buttons go back and forward in the active panel (consumed, true);
    // other buttons are left alone.
    bool handleMouseButton(Qt::MouseButton button);

    void handleShortcut(ShortcutAction action);
    void handleMenuCommand(MenuCommand command);
    // Posts `name` with the active panel as object and no user info.
    void postPanelCommand(const QString& name);
    // Text undo while a text editor has the focus; else the newest file operation that can be
    // undone (started, not waited for); else the window's own undo steps.
    void performUndo();
    // Text redo while a text editor has the focus; else the window's own steps undone last.
    void performRedo();
    // Opens the active tab's folder in the terminal of "terminalApp" (unknown: the system's).
    void openTerminalAtActiveFolder();

private:
    bool mainWindowHasKeyboard() const;
    // A letter typed within the keyboard input interval of the last one continues a name the
    // list is jumping to, so a hidden letter key gives way to it.
    bool isTypingAName() const;
    bool isEditingText() const;
    bool sendEditAction(StandardEditAction action) const;
    void switchPanel(bool forward);
    void navigateInHome(const QString& relativePath);
    void setActiveViewMode(FileListViewMode mode);
    std::optional<ShortcutAction> actionForKey(const KeyShortcut& pressed) const;
    static std::optional<HiddenKey> hiddenKeyFor(const KeyShortcut& pressed);
    std::optional<QUuid> workspaceForKey(const QKeyEvent& event) const;

    NavigationCoordinator& m_coordinator;
    Services m_services;
    WindowCommandHooks m_hooks;
    QPointer<FootprintsStore> m_footprints;
    QElapsedTimer m_lastTyped;
};
