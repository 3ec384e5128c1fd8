#pragma once

#include "Infrastructure/OpenWith/ApplicationCatalog.h"

// The desktop's application registry through GIO's GAppInfo: desktop entries in the XDG data
// folders and the default applications of mimeapps.list. Follows the registry's own change
// notices (GAppInfoMonitor, delivered through the main thread's GLib loop) with `changed()`, and
// offers applications installed while the app runs even when no installer refreshed the desktop's
// cache of types. Main thread.
class GioApplicationCatalog : public ApplicationCatalog {
    Q_OBJECT
public:
    GioApplicationCatalog();
    ~GioApplicationCatalog() override;

    QList<ApplicationRecord> applicationsFor(const QUrl& url) const override;
    QList<ApplicationRecord> allApplications() const override;
    bool launch(const QString& applicationID, const QList<QUrl>& urls) override;
    bool launchLauncher(const QUrl& launcher) override;
    bool setDefault(const QString& applicationID, const QUrl& url) override;
    bool resetDefault(const QUrl& url) override;
    std::optional<QString> openWithDefault(const QUrl& url) override;
    std::optional<ApplicationRecord> defaultForScheme(const QString& scheme) const override;

    // GIO's notice that the registry changed (its callback, on the main thread).
    static void onRegistryChanged(void* catalog);

private:
    void addInstalledSince(const QByteArray& type, const QString& defaultID,
                           QList<ApplicationRecord>& result) const;

    void* m_monitor = nullptr;
    unsigned long m_handler = 0;
    bool m_registryChanged = false;
};
