#include "Features/Application/AppLifecycle.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Features/Tray/Views/TrayController.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

AppLifecycle::AppLifecycle(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

AppLifecycle::~AppLifecycle() = default;

void AppLifecycle::applicationDidFinishLaunching()
{
    QTimer::singleShot(0, this, &AppLifecycle::applyTraySettings);
    m_visibilityObserver =
        connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
            if (key == TrayVisibilitySetting::key)
                applyTraySettings();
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

void AppLifecycle::applicationWillTerminate()
{
    m_services.center.removeObservers(this);
    disconnect(m_visibilityObserver);
    m_services.center.post(NotificationName::tessaplumeWillTerminate);
}

bool AppLifecycle::applicationShouldTerminateAfterLastWindowClosed() const
{
    const bool trayAvailable = m_services.isTrayAvailable
                                   ? m_services.isTrayAvailable()
                                   : QSystemTrayIcon::isSystemTrayAvailable();
    return currentTrayVisibility() == TrayVisibility::hidden || !trayAvailable;
}

TrayVisibility AppLifecycle::currentTrayVisibility() const
{
    return trayVisibilityFromRawOrDefault(m_services.defaults.string(
        TrayVisibilitySetting::key, rawName(TrayVisibilitySetting::defaultValue)));
}

void AppLifecycle::applyTraySettings()
{
    const TrayVisibility visibility = currentTrayVisibility();
    if (visibility == TrayVisibility::hidden) {
        if (m_trayController)
            m_trayController->stop();
    } else {
        if (!m_trayController && m_services.makeTrayController)
            m_trayController = m_services.makeTrayController();
        if (m_trayController)
            m_trayController->start();
    }
    TrayController::syncLoginItem(visibility, m_services.loginItem);
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}
