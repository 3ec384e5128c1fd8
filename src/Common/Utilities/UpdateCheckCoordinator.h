#pragma once

#include "Infrastructure/Update/UpdateCheckResult.h"

#include <QDate>
#include <QFuture>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

class UpdateAlerts;
class UserDefaults;

// Decides when the update check runs (once per calendar day at launch while
// "checkForUpdatesAutomatically" is on, and on every manual request), keeps two checks from
// overlapping, remembers the day of the last successful check under "lastUpdateCheckDate" and
// shows the alerts: failures and "up to date" only for manual checks, an available update always.
// Without a feed address ("updateFeedURL") no check ever starts; a manual request then says that
// no update source is configured. Main thread only; the request itself runs on the checker's
// worker.
class UpdateCheckCoordinator : public QObject {
    Q_OBJECT
public:
    static inline const QString lastCheckDateKey = QStringLiteral("lastUpdateCheckDate");

    struct Services {
        std::function<QFuture<UpdateCheckResult>()> check;
        std::function<QDate()> today;
        std::function<void(const QUrl&)> openURL;
    };

    // The app's coordinator: UpdateChecker::shared(), message boxes, the standard defaults.
    static UpdateCheckCoordinator& shared();

    UpdateCheckCoordinator(Services services, std::unique_ptr<UpdateAlerts> alerts,
                           UserDefaults& defaults, QObject* parent = nullptr);
    ~UpdateCheckCoordinator() override;

    // Starts an automatic check when the switch is on and a feed is set, unless one succeeded
    // today or one is running.
    void checkOnLaunchIfDue();
    // Starts a check unless one is running (then the request is dropped without a message). With
    // no feed set, a manual request shows so and an automatic one does nothing.
    void runCheck(bool manual);

    bool isChecking() const { return m_isChecking; }

    // "yyyy-MM-dd", Latin digits.
    static QString dayText(const QDate& day);

signals:
    // A check and its alert are over; `isChecking()` is false again.
    void checkFinished();

private:
    void handle(const UpdateCheckResult& result, bool manual);
    void handleFailure(const QString& errorText, bool manual);
    bool hasFeed() const;

    Services m_services;
    std::unique_ptr<UpdateAlerts> m_alerts;
    UserDefaults& m_defaults;
    bool m_isChecking = false;
};
