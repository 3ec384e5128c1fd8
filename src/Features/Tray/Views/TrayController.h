#pragma once

#include "Domain/Models/TrayVisibility.h"
#include "Features/Tray/Views/TrayPopupView.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class LoginItemService;
class ModelContext;
class QSystemTrayIcon;
class UserDefaults;
class WorkspaceStore;

// The tray: an icon that opens and closes a frameless popup panel holding the
// popover (TrayPopupView) next to itself. The panel is a popup window, so a click anywhere
// outside it closes it (the windowing system's pointer grab covers other applications too) while
// a folder menu opened from one of its rows keeps it open. The icon follows the desktop's light
// or dark palette. A desktop without a tray (or the offscreen platform) gets no icon and no
// failure; the panel can still be toggled. One per process; main thread.
//
// States: created → started (icon shown) ⇄ open (panel shown) → stopped; start again at will.
class TrayController : public QObject {
    Q_OBJECT
public:
    struct Services {
        ModelContext& context;
        WorkspaceStore* workspaces = nullptr;
        UserDefaults& defaults;
        std::function<void()> openSettingsWindow;
    };

    explicit TrayController(Services services, QObject* parent = nullptr);
    ~TrayController() override;

    // Shows the icon; does nothing when already started.
    void start();
    // Closes the panel, forgets the applied icon shade and removes the icon.
    void stop();
    // The icon's action: closes the open panel, else opens it.
    void toggle();

    bool isStarted() const { return m_started; }
    // Null when the desktop has no tray.
    QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    // The panel while open, else null.
    QWidget* panel() const { return m_panel; }
    TrayPopupView* popover() const { return m_popover; }
    // The darkness of the icon last applied; nothing before the first.
    std::optional<bool> lastAppliedIsDark() const { return m_lastAppliedIsDark; }

    // Keeps the login item in step: shown registers it unless it is enabled, hidden removes it
    // only when enabled. Failures are logged ("Login item registration failed: …") and swallowed.
    static void syncLoginItem(TrayVisibility visibility, LoginItemService& service);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPanel();
    void closePanel();
    void updateIcon();

    Services m_services;
    bool m_started = false;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    QPointer<QWidget> m_panel;
    QPointer<TrayPopupView> m_popover;
    std::optional<bool> m_lastAppliedIsDark;
};
