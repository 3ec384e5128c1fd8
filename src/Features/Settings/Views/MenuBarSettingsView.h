#pragma once

#include "Features/Settings/Views/SettingsForm.h"

// The Menu bar tab: what the tray popup lists (workspaces, saved servers, standard folders) and
// where a folder chosen there opens. Main thread.
class MenuBarSettingsView : public SettingsForm {
    Q_OBJECT
public:
    explicit MenuBarSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
};
