#pragma once

#include "Domain/Models/ThemeSettings.h"

#include <QStringList>

class UserDefaults;

// Moves a theme between a ThemeSettings record and the user defaults. Reads from any thread;
// applying writes, so main thread only (as every UserDefaults write).
namespace ThemeSettingsDefaults {

// The current theme settings: all 31 keys. A key that is unset or holds a value of another kind
// (a text where a number belongs) takes its table's default; an image key takes "".
ThemeSettings capture(const UserDefaults& defaults);

// Writes the snapshot's texts, numbers and switches. A theme may come from an imported bundle,
// so only the keys of the three tables are written, each only with its table's type: a key of
// another table, an image key or any other setting in the snapshot is skipped and returned, so
// a theme can never change a setting that is not part of a theme. Image keys are never written
// here: the theme store installs the image files and sets them itself. Keys missing from the
// snapshot are left as they are.
QStringList applyScalars(const ThemeSettings& settings, UserDefaults& defaults);

} // namespace ThemeSettingsDefaults
