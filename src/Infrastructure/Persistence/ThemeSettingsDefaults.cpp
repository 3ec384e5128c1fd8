/*
 * Copies theme values from the user defaults into a ThemeSettings record and writes the scalar
 * ones back. Reading walks the key tables of ThemeSettings, so the record gets an entry for each
 * table key whatever is stored. Writing walks the record instead and looks each key up in those
 * tables, since the record may hold keys they don't know.
 */
#include "Infrastructure/Persistence/ThemeSettingsDefaults.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/UserDefaults.h"

namespace ThemeSettingsDefaults {

ThemeSettings capture(const UserDefaults& defaults)
{
    ThemeSettings settings;
    for (const auto& [key, fallback] : ThemeSettings::stringDefaults()) {
        const auto value = defaults.object(key);
        // The stored type is tested, not converted: QVariant would turn a stored number 12 into
        // the text "12" and hide that it is of the wrong kind.
        settings.strings.insert(
            key, value && value->typeId() == QMetaType::QString ? value->toString() : fallback);
    }
    for (const auto& [key, fallback] : ThemeSettings::doubleDefaults()) {
        const auto value = defaults.object(key);
        settings.doubles.insert(key, value && UserDefaults::isNumber(*value) ? value->toDouble()
                                                                             : fallback);
    }
    for (const auto& [key, fallback] : ThemeSettings::boolDefaults()) {
        const auto value = defaults.object(key);
        settings.bools.insert(key, value && value->typeId() == QMetaType::Bool ? value->toBool()
                                                                               : fallback);
    }
    for (const QString& key : ThemeSettings::imageKeys()) {
        const auto value = defaults.object(key);
        settings.images.insert(
            key, value && value->typeId() == QMetaType::QString ? value->toString() : QString());
    }
    return settings;
}

QStringList applyScalars(const ThemeSettings& settings, UserDefaults& defaults)
{
    using Kind = ThemeSettings::KeyKind;
    QStringList skipped;
    for (auto it = settings.strings.constBegin(); it != settings.strings.constEnd(); ++it) {
        // The map a key sits in proves nothing about its kind: a number key found among the
        // strings has Kind::number and is skipped.
        if (ThemeSettings::kindOfKey(it.key()) == Kind::string)
            defaults.set(it.key(), it.value());
        else
            skipped.append(it.key());
    }
    for (auto it = settings.doubles.constBegin(); it != settings.doubles.constEnd(); ++it) {
        if (ThemeSettings::kindOfKey(it.key()) == Kind::number)
            defaults.set(it.key(), it.value());
        else
            skipped.append(it.key());
    }
    for (auto it = settings.bools.constBegin(); it != settings.bools.constEnd(); ++it) {
        if (ThemeSettings::kindOfKey(it.key()) == Kind::boolean)
            defaults.set(it.key(), it.value());
        else
            skipped.append(it.key());
    }
    // One notice covers the skipped keys of all three loops.
    if (!skipped.isEmpty())
        AppLog::notice(LogCategory::general, QStringLiteral("Theme settings not applied: ")
                                                 + skipped.join(QStringLiteral(", ")));
    return skipped;
}

} // namespace ThemeSettingsDefaults
