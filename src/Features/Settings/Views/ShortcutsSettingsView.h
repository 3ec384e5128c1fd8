#pragma once

#include "Domain/Models/ShortcutAction.h"

#include <QWidget>

class ShortcutRecorderField;
class UserDefaults;

// The Shortcuts tab: the 32 rebindable commands with a recorder field each, in the commands'
// order. The only writer of the "shortcut." settings. Main thread.
class ShortcutsSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsSettingsView(UserDefaults& defaults, QWidget* parent = nullptr);

    ShortcutRecorderField* field(ShortcutAction action) const;
};
