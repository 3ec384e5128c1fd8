/*
 * Converts a group's open mode to its stored name and back by trying each listed mode.
 */
#include "Domain/Models/DeckGroupOpenMode.h"

QString rawName(DeckGroupOpenMode value)
{
    switch (value) {
    case DeckGroupOpenMode::hover:
        return QStringLiteral("hover");
    case DeckGroupOpenMode::click:
        return QStringLiteral("click");
    }
    // Tells the compiler that the switch covers every value; arriving here is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<DeckGroupOpenMode> fromRaw<DeckGroupOpenMode>(QStringView raw)
{
    for (DeckGroupOpenMode value : allDeckGroupOpenModes) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

DeckGroupOpenMode tessaplumeGroupOpenModeFromRawOrDefault(QStringView raw)
{
    // "Hover" differs from "hover" in case, so it matches nothing and gives click.
    return fromRaw<DeckGroupOpenMode>(raw).value_or(
        DeckGroupOpenModeSetting::defaultValue);
}
