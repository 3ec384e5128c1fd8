#include "Common/Utilities/SettingsTabState.h"

namespace {

std::optional<QString>& pending()
{
    static std::optional<QString> tab;
    return tab;
}

} // namespace

namespace SettingsTabState {

std::optional<QString> pendingTab()
{
    return pending();
}

void setPendingTab(const std::optional<QString>& tab)
{
    pending() = tab;
}

} // namespace SettingsTabState
