/*
 * Converts appearance modes to their stored text and back. Parsing compares the input with rawName
 * of each listed mode, so both directions share one spelling.
 */
#include "Domain/Models/AppearanceMode.h"

QString rawName(AppearanceMode value)
{
    switch (value) {
    case AppearanceMode::system:
        return QStringLiteral("system");
    case AppearanceMode::light:
        return QStringLiteral("light");
    case AppearanceMode::dark:
        return QStringLiteral("dark");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<AppearanceMode> fromRaw<AppearanceMode>(QStringView raw)
{
    // A mode left out of allAppearanceModes would still have a name but never parse back.
    for (AppearanceMode value : allAppearanceModes) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

AppearanceMode appearanceModeFromRawOrDefault(QStringView raw)
{
    return fromRaw<AppearanceMode>(raw).value_or(AppearanceModeSetting::defaultValue);
}
