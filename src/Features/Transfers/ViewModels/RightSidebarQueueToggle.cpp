/*
 * Reads and writes two stored settings, the sidebar's visibility and its selected tab, so the
 * sidebar itself is never called from here.
 */
#include "Features/Transfers/ViewModels/RightSidebarQueueToggle.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

namespace {

const QString showKey = Setting::showRightSidebar.key;
const QString tabKey = Setting::rightSidebarSelectedTab.key;
const QString queueTab = QStringLiteral("queue");

} // namespace

namespace RightSidebarQueueToggle {

void toggle(UserDefaults& defaults)
{
    if (UserSetting::flag(Setting::showRightSidebar, defaults)
        && UserSetting::text(Setting::rightSidebarSelectedTab, defaults) == queueTab) {
        defaults.set(showKey, false);
        return;
    }
    // The tab is stored before the show flag, so whoever reacts to the flag already finds the
    // queue tab.
    defaults.set(tabKey, queueTab);
    defaults.set(showKey, true);
}

} // namespace RightSidebarQueueToggle
