/*
 * Converts the group open mode to and from its raw text, with a fallback to the default setting.
 */
#include "Domain/Models/TessaplumeGroupOpenMode.h"

QString rawName(TessaplumeGroupOpenMode value)
{
    switch (value) {
    case TessaplumeGroupOpenMode::hover:
        return QStringLiteral("hover");
    case TessaplumeGroupOpenMode::click:
        return QStringLiteral("click");
    }
    // A value outside the two cases is undefined behaviour here, so turn stored text into a mode
    // through fromRaw, never by casting a number.
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<TessaplumeGroupOpenMode> fromRaw<TessaplumeGroupOpenMode>(QStringView raw)
{
    for (TessaplumeGroupOpenMode value : allTessaplumeGroupOpenModes) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

TessaplumeGroupOpenMode tessaplumeGroupOpenModeFromRawOrDefault(QStringView raw)
{
    return fromRaw<TessaplumeGroupOpenMode>(raw).value_or(
        TessaplumeGroupOpenModeSetting::defaultValue);
}
