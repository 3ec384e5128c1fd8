#pragma once

#include "Domain/Settings/SettingsRegistry.h"
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The presets of the "focusColor" setting (the accent of the focused panel). Constant.
namespace FocusColorSetting {

inline const QString key = Setting::focusColor.key;

struct Preset {
    // What the setting stores: "system" or "#RRGGBB"; also the preset's identity.
    QString rawValue;
    // The standard colour of that name; none for "system" (the system accent).
    std::optional<QColor> color;
    QString localizationKey;

    bool operator==(const Preset&) const = default;
};

// system, blue, red, orange, yellow, green, mint, teal, cyan, indigo, purple, pink, brown.
const QList<Preset>& palette();

} // namespace FocusColorSetting
