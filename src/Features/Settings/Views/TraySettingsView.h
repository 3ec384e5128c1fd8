#pragma once

#include "Features/Settings/Views/SettingsForm.h"

// The Menu bar tab: what the tray popup lists (workspaces, saved servers, standard folders) and
// where a folder chosen there opens. Main thread.
class TraySettingsView : public SettingsForm {
    Q_OBJECT
public:
    explicit TraySettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
};
