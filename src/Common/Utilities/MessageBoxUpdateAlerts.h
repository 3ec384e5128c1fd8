#pragma once

#include "Common/Utilities/UpdateAlerts.h"

// The update alerts as application-modal message boxes, brought to the front first.
class MessageBoxUpdateAlerts : public UpdateAlerts {
public:
    void showUpToDate(const QString& version, qint64 build) override;
    bool showUpdateAvailable(const AppVersionInfo& info, qint64 currentBuild) override;
    void showFailure(const QString& errorText) override;
    void showNotConfigured() override;
};
