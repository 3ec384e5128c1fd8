#pragma once

#include "Domain/Settings/SettingDescriptor.h"

#include <QString>
#include <QVariant>

class UserDefaults;

// Typed reads and writes of one registered setting through UserDefaults. Reading never fails: an
// absent key gives the descriptor's default; a value of the wrong type (a text where a number
// belongs) gives the default too and is logged once per key; a number is clamped to the
// descriptor's range, so a stored 0 or 10,000 never reaches a layout; a choice that names no
// allowed value gives the default. Writes store the kind's type and nothing else; numbers are
// stored as given (the readers clamp). Reads from any thread; writes on the main thread.
namespace UserSetting {

bool flag(const SettingDescriptor& setting, const UserDefaults& defaults);
double number(const SettingDescriptor& setting, const UserDefaults& defaults);
// The number as stored, not clamped (what a settings field shows); the default when absent.
double storedNumber(const SettingDescriptor& setting, const UserDefaults& defaults);
// Texts, choices and colours. A colour text is returned as stored; its readers parse it.
QString text(const SettingDescriptor& setting, const UserDefaults& defaults);

// The stored value converted to the setting's type; false (nothing written) when `value` cannot
// be one (a number that is not finite, a choice outside the allowed names).
bool set(const SettingDescriptor& setting, const QVariant& value, UserDefaults& defaults);

// The same reads on the app's own defaults.
bool flag(const SettingDescriptor& setting);
double number(const SettingDescriptor& setting);
QString text(const SettingDescriptor& setting);

} // namespace UserSetting
