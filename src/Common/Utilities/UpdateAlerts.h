#pragma once

#include "Domain/Models/AppVersionInfo.h"

#include <QString>

// The alerts of the update check. Each call returns when the user has closed the alert.
// Main thread only.
class UpdateAlerts {
public:
    virtual ~UpdateAlerts() = default;

    virtual void showUpToDate(const QString& version, qint64 build) = 0;
    // True when the user chose to download.
    virtual bool showUpdateAvailable(const AppVersionInfo& info, qint64 currentBuild) = 0;
    virtual void showFailure(const QString& errorText) = 0;
    // A manual check found no feed address: nothing was asked of any host.
    virtual void showNotConfigured() = 0;
};
