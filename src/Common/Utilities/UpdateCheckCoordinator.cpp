#include "Common/Utilities/UpdateCheckCoordinator.h"

#include "Common/Utilities/MessageBoxUpdateAlerts.h"
#include "Common/Utilities/UpdateAlerts.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/Update/UpdateChecker.h"

#include <QDesktopServices>

UpdateCheckCoordinator& UpdateCheckCoordinator::shared()
{
    static UpdateCheckCoordinator coordinator(
        Services{[] { return UpdateChecker::shared().check(); },
                 [] { return QDate::currentDate(); },
                 [](const QUrl& url) { QDesktopServices::openUrl(url); }},
        std::make_unique<MessageBoxUpdateAlerts>(), UserDefaults::standard());
    return coordinator;
}

UpdateCheckCoordinator::UpdateCheckCoordinator(Services services,
                                               std::unique_ptr<UpdateAlerts> alerts,
                                               UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_alerts(std::move(alerts))
    , m_defaults(defaults)
{
}

UpdateCheckCoordinator::~UpdateCheckCoordinator() = default;

QString UpdateCheckCoordinator::dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool UpdateCheckCoordinator::hasFeed() const
{
    return !UserSetting::text(Setting::updateFeedURL, m_defaults).trimmed().isEmpty();
}

void UpdateCheckCoordinator::checkOnLaunchIfDue()
{
    if (!UserSetting::flag(Setting::checkForUpdatesAutomatically, m_defaults) || !hasFeed())
        return;
    if (m_defaults.string(lastCheckDateKey) == dayText(m_services.today()))
        return;
    runCheck(false);
}

void UpdateCheckCoordinator::runCheck(bool manual)
{
    if (m_isChecking)
        return;
    if (!hasFeed()) {
        if (!manual)
            return;
        AppLog::notice(LogCategory::update,
                       QStringLiteral("Update check skipped: no update source is configured"));
        m_isChecking = true;
        m_alerts->showNotConfigured();
        m_isChecking = false;
        emit checkFinished();
        return;
    }
    m_isChecking = true;
    MainThread::relay(m_services.check())
        .then(this, [this, manual](QFuture<UpdateCheckResult> finished) {
            try {
                handle(finished.result(), manual);
            } catch (const AppError& error) {
                handleFailure(error.description(), manual);
            } catch (const std::exception& error) {
                handleFailure(QString::fromUtf8(error.what()), manual);
            }
            // One more turn of the main loop, so the flag falls after the alert has closed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_isChecking = false;
                    emit checkFinished();
                },
                Qt::QueuedConnection);
        });
}

void UpdateCheckCoordinator::handle(const UpdateCheckResult& result, bool manual)
{
    m_defaults.set(lastCheckDateKey, dayText(m_services.today()));
    if (result.kind == UpdateCheckResult::Kind::updateAvailable && result.info) {
        if (!m_alerts->showUpdateAvailable(*result.info, result.currentBuild))
            return;
        const QUrl download = result.info->downloadURL;
        AppLog::info(LogCategory::update,
                     QStringLiteral("Opening download URL: ") + download.toString());
        // The checker refused any other address already; this is the last gate before a browser.
        if (download.scheme() == u"https")
            m_services.openURL(download);
        return;
    }
    if (manual)
        m_alerts->showUpToDate(UpdateChecker::currentVersion(), result.currentBuild);
}

void UpdateCheckCoordinator::handleFailure(const QString& errorText, bool manual)
{
    if (manual)
        m_alerts->showFailure(errorText);
}
