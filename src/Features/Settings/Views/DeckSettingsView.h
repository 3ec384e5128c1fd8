#pragma once

#include "Features/Settings/Views/SettingsForm.h"

// The deck tab: which fixed chips the deck shows, its padding, margin and font size, and whether a
// folder-group chip opens on hover or on click. Main thread.
class DeckSettingsView : public SettingsForm {
    Q_OBJECT
public:
    explicit DeckSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);
};
