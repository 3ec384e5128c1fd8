#pragma once

#include "Features/Settings/Views/SettingsForm.h"

// The deck tab: which fixed chips the deck shows, its padding, margin and font size, and whether a
// folder-group chip opens on hover or on click. Main thread.
class TessaplumeSettingsView : public SettingsForm {
    Q_OBJECT
public:
    explicit TessaplumeSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
};
