#pragma once

#include "Domain/Models/MenuCommand.h"
#include "Domain/Models/ShortcutAction.h"

#include <QKeySequence>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class NotificationCenter;
class QAction;
class QMenu;
class QMenuBar;
class UserDefaults;
class QWidget;

// The app's menus in the main window's menu bar: File, Edit, View, the navigation menu "menu.go"
// and Help, in that order (the workspace menu belongs between Go and Help). Items never touch a
// panel: they post "TessaplumeRunMenuCommand" with a MenuCommand's raw value (fixed keys),
// "TessaplumeRunShortcut" with a ShortcutAction's raw value (the key is the action's binding
// when the menus are built), or a notification of their own; the main window carries them out.
// The compare window and the manual open directly.
//
// Items of rebindable commands follow their "shortcut." setting as it changes; fixed keys come
// from FixedShortcuts. Main thread only.
class MenuBarCommands {
public:
    struct Actions {
        std::function<void()> showCompareWindow;
        // "New Window": one window per process, so it brings that window to the front.
        std::function<void()> showMainWindow;
        // The Go menu's Back and Forward for the active panel; their keys belong to the toolbar.
        std::function<void()> goBack;
        std::function<void()> goForward;
        // Opens an address in the browser, true when a program took it; empty uses
        // WorkspaceOpener.
        std::function<bool(const QUrl&)> openURL;
        // "Settings…" in File; nothing while empty.
        std::function<void()> showSettings;
        // View's "Show/Hide Inspector" (the right sidebar); disabled while empty.
        std::function<void()> toggleInspector;
        // "Quit" in File; empty quits the application (its quit sequence runs on aboutToQuit).
        std::function<void()> quit;
    };

    struct Menus {
        QMenu* file = nullptr;
        QMenu* edit = nullptr;
        QMenu* view = nullptr;
        QMenu* go = nullptr;
        QMenu* help = nullptr;
        // "menu.check_for_updates": in Help here; on macOS Qt moves it into the application menu
        // (application-specific role).
        QAction* checkForUpdates = nullptr;
        QAction* settings = nullptr;
        QAction* quit = nullptr;
    };

    MenuBarCommands() = delete;

    // Adds the five menus to `menuBar`. Each item's object name is its title key. The centre and
    // the settings (null: the app's) must outlive the menus.
    static Menus install(QMenuBar& menuBar, Actions actions = {},
                         NotificationCenter* notifications = nullptr,
                         const UserDefaults* defaults = nullptr);

    // Opens the manual page of the current language, logging its address. With no manual host
    // set, or when no browser takes the page, says so over `window` (the object name
    // "manualUnavailable") with where the manual lies on disk, and offers to open that copy.
    static void openManual(const UserDefaults& defaults,
                           const std::function<bool(const QUrl&)>& openURL = {},
                           QWidget* window = nullptr);
};
