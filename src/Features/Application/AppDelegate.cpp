#include "Features/Application/AppDelegate.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/MenuBarExtra/Views/MenuBarController.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    QTimer::singleShot(0, this, &AppDelegate::applyMenuBarSettings);
    m_visibilityObserver =
        connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
            if (key == MenuBarVisibilitySetting::key)
                applyMenuBarSettings();
        });
    m_services.center.addObserver(NotificationName::tessaplumeCheckForUpdates, this,
                                  [this](const Notification&) {
                                      if (m_services.runManualUpdateCheck)
                                          m_services.runManualUpdateCheck();
                                  });
    QTimer::singleShot(0, this, [this] {
        if (m_services.checkForUpdateOnLaunchIfDue)
            m_services.checkForUpdateOnLaunchIfDue();
    });
}

void AppDelegate::applicationWillTerminate()
{
    m_services.center.removeObservers(this);
    disconnect(m_visibilityObserver);
    m_services.center.post(NotificationName::tessaplumeWillTerminate);
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() const
{
    const bool trayAvailable = m_services.isTrayAvailable
                                   ? m_services.isTrayAvailable()
                                   : QSystemTrayIcon::isSystemTrayAvailable();
    return currentMenuBarVisibility() == MenuBarVisibility::hidden || !trayAvailable;
}

MenuBarVisibility AppDelegate::currentMenuBarVisibility() const
{
    return menuBarVisibilityFromRawOrDefault(m_services.defaults.string(
        MenuBarVisibilitySetting::key, rawName(MenuBarVisibilitySetting::defaultValue)));
}

void AppDelegate::applyMenuBarSettings()
{
    const MenuBarVisibility visibility = currentMenuBarVisibility();
    if (visibility == MenuBarVisibility::hidden) {
        if (m_menuBarController)
            m_menuBarController->stop();
    } else {
        if (!m_menuBarController && m_services.makeMenuBarController)
            m_menuBarController = m_services.makeMenuBarController();
        if (m_menuBarController)
            m_menuBarController->start();
    }
    MenuBarController::syncLoginItem(visibility, m_services.loginItem);
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
