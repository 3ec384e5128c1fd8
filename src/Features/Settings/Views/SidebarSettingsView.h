#pragma once

#include "Features/Settings/Views/SettingsForm.h"

// The Sidebar tab: the view the sidebar starts in, row spacing and font size of its list and its
// folder tree, and which standard folders and sections it shows. Main thread.
class SidebarSettingsView : public SettingsForm {
    Q_OBJECT
public:
    explicit SidebarSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
};
