#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include <QFont>
#include <QString>

// The app's font from the "appFontFamily" setting (read by the caller; "" is the system font).
// Main thread.
namespace AppFont {

inline const QString familyKey = Setting::appFontFamily.key;

// The system font at `pointSize` and `weight` when `family` is empty; otherwise that family
// (even one that is not installed; Qt then substitutes when drawing) at that size and weight.
QFont font(const QString& family, double pointSize, QFont::Weight weight);

} // namespace AppFont
