#include "Domain/Models/MenuBarVisibility.h"

QString rawName(MenuBarVisibility value)
{
    return value == MenuBarVisibility::shown ? QStringLiteral("shown") : QStringLiteral("hidden");
}

template <> std::optional<MenuBarVisibility> fromRaw<MenuBarVisibility>(QStringView raw)
{
    for (MenuBarVisibility value : {MenuBarVisibility::shown, MenuBarVisibility::hidden}) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

MenuBarVisibility menuBarVisibilityFromRawOrDefault(QStringView raw)
{
    return fromRaw<MenuBarVisibility>(raw).value_or(MenuBarVisibilitySetting::defaultValue);
}
