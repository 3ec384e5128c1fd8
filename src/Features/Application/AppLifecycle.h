#pragma once

#include "Domain/Models/TrayVisibility.h"

#include <QObject>

#include <functional>
#include <memory>

class LoginItemService;
class TrayController;
class NotificationCenter;
class UserDefaults;

// The application's own launch and quit work, apart from any window: shows or hides the menu-bar
// extra from "menuBarVisibility" at launch and on every change of it, keeps the login item in step,
// lets closing the last window quit the app unless the extra's tray icon is really shown (a desktop
// without a tray would leave a windowless app nobody can reach), wires the manual and the
// launch-time update checks, and announces the coming quit ("TessaplumeWillTerminate"). Lives for
// the whole process; main thread.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserDefaults& defaults;
        NotificationCenter& center;
        LoginItemService& loginItem;
        // Makes the menu-bar controller, or null while the object store is not available yet
        // (the next change of the setting tries again).
        std::function<std::unique_ptr<TrayController>()> makeTrayController;
        std::function<void()> runManualUpdateCheck;
        std::function<void()> checkForUpdateOnLaunchIfDue;
        // Whether the desktop shows tray icons; empty asks QSystemTrayIcon.
        std::function<bool()> isTrayAvailable = {};
    };

    explicit AppLifecycle(Services services, QObject* parent = nullptr);
    ~AppLifecycle() override;

    // Observes the setting and "TessaplumeCheckForUpdates"; the menu-bar setting and then the
    // launch-time update check run one event-loop turn later, in that order.
    void applicationDidFinishLaunching();
    // Drops the observers, then posts "TessaplumeWillTerminate" (no object).
    void applicationWillTerminate();

    // False exactly while the extra is shown and the desktop has a tray to show its icon in.
    bool applicationShouldTerminateAfterLastWindowClosed() const;

    // "shown" gives shown; an absent key or any other text hidden.
    TrayVisibility currentTrayVisibility() const;

    // Made on the first show and kept afterwards; null until then.
    TrayController* trayController() const { return m_trayController.get(); }

private:
    void applyTraySettings();

    Services m_services;
    std::unique_ptr<TrayController> m_trayController;
    QMetaObject::Connection m_visibilityObserver;
};
