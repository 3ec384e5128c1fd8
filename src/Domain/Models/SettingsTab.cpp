#include "Domain/Models/SettingsTab.h"

namespace {

constexpr std::array<const char*, 6> names{"general",  "sidebar",   "tessaplume",
                                           "menuBar",  "shortcuts", "appearance"};

} // namespace

QString rawName(SettingsTab tab)
{
    return QString::fromLatin1(names[static_cast<std::size_t>(tab)]);
}

template <> std::optional<SettingsTab> fromRaw<SettingsTab>(QStringView raw)
{
    for (SettingsTab tab : allSettingsTabs) {
        if (raw == rawName(tab))
            return tab;
    }
    return std::nullopt;
}
