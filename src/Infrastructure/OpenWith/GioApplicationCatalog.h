#pragma once

#include "Infrastructure/OpenWith/ApplicationCatalog.h"

// The desktop's application registry through GIO's GAppInfo: desktop entries in the XDG data
// folders and the default applications of mimeapps.list. Main thread.
class GioApplicationCatalog : public ApplicationCatalog {
public:
    QList<ApplicationRecord> applicationsFor(const QUrl& url) const override;
    QList<ApplicationRecord> allApplications() const override;
    bool launch(const QString& applicationID, const QList<QUrl>& urls) override;
    bool launchLauncher(const QUrl& launcher) override;
};
