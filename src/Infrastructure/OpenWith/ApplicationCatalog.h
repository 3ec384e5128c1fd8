#pragma once

#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QList>
#include <QUrl>

// The installed applications that can open items, and launching them on items. The app uses one
// shared catalog (the desktop's registry through GIO); tests install a fake. Main thread, except
// `applicationsFor`, which reads the item and the registry and so runs on the blocking-work pool
// (any thread); launches return once the program is started.
class ApplicationCatalog {
public:
    virtual ~ApplicationCatalog() = default;

    // The applications registered for the item's content type: the default one first (marked),
    // then the others by name, in the order the file list sorts names. Empty for no URL.
    virtual QList<ApplicationRecord> applicationsFor(const QUrl& url) const = 0;

    // Every application the user can start, by name.
    virtual QList<ApplicationRecord> allApplications() const = 0;

    // Starts the application with `urls` as its arguments, never through a shell. False when the
    // application is unknown or refused to start.
    virtual bool launch(const QString& applicationID, const QList<QUrl>& urls) = 0;

    // Starts the launcher file itself: a desktop entry, or an executable program file such as an
    // AppImage. False when it is neither or does not start.
    virtual bool launchLauncher(const QUrl& launcher) = 0;

    // The catalog the app uses; the desktop's own unless tests replaced it.
    static ApplicationCatalog& shared();
    // Replaces the shared catalog (not owned; null brings back the desktop's).
    static void setShared(ApplicationCatalog* catalog);
};
