#pragma once

#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

// The installed applications that can open items, and launching them on items. The app uses one
// shared catalog (the desktop's registry through GIO); tests install a fake. Main thread, except
// `applicationsFor`, which reads the item and the registry and so runs on the blocking-work pool
// (any thread); launches return once the program is started. A launch or a change of defaults
// that fails is reported with the desktop's reason (LaunchFailureReport).
class ApplicationCatalog : public QObject {
    Q_OBJECT
public:
    ~ApplicationCatalog() override = default;

    // The applications registered for the item's content type: the default one first (marked),
    // then the others by name, in the order the file list sorts names. Empty for no URL.
    virtual QList<ApplicationRecord> applicationsFor(const QUrl& url) const = 0;

    // Every application the user can start, by name.
    virtual QList<ApplicationRecord> allApplications() const = 0;

    // Starts the application with `urls` as its arguments, never through a shell; one that asks
    // for a terminal starts in the user's terminal. False when the application is unknown or
    // refused to start.
    virtual bool launch(const QString& applicationID, const QList<QUrl>& urls) = 0;

    // Starts the launcher file itself: a desktop entry, or an executable program file such as an
    // AppImage. False when it is neither or does not start.
    virtual bool launchLauncher(const QUrl& launcher) = 0;

    // Makes the application the default for items of `url`'s content type, for this user. False
    // when the desktop refused.
    virtual bool setDefault(const QString& applicationID, const QUrl& url) = 0;

    // Drops this user's own choices of applications for `url`'s content type, so the desktop's
    // defaults apply again. False when the desktop refused.
    virtual bool resetDefault(const QUrl& url) = 0;

    // Opens `url` with the desktop's default application for it; the reason when none did
    // (not reported: the caller says what failed).
    virtual std::optional<QString> openWithDefault(const QUrl& url) = 0;

    // The default application for addresses of `scheme` ("mailto"), if one is set up.
    virtual std::optional<ApplicationRecord> defaultForScheme(const QString& scheme) const = 0;

    // The catalog the app uses; the desktop's own unless tests replaced it.
    static ApplicationCatalog& shared();
    // Replaces the shared catalog (not owned; null brings back the desktop's).
    static void setShared(ApplicationCatalog* catalog);

signals:
    // Applications were installed, removed or changed, or a default changed: lists shown from
    // the catalog are out of date.
    void changed();
};
