#include "Domain/Models/TrayVisibility.h"

QString rawName(TrayVisibility value)
{
    return value == TrayVisibility::shown ? QStringLiteral("shown") : QStringLiteral("hidden");
}

template <> std::optional<TrayVisibility> fromRaw<TrayVisibility>(QStringView raw)
{
    for (TrayVisibility value : {TrayVisibility::shown, TrayVisibility::hidden}) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

TrayVisibility trayVisibilityFromRawOrDefault(QStringView raw)
{
    return fromRaw<TrayVisibility>(raw).value_or(TrayVisibilitySetting::defaultValue);
}
