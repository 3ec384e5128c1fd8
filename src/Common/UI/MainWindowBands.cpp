#include "Common/UI/MainWindowBands.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <algorithm>

namespace MainWindowBands {

namespace {

QString colourText(const UserDefaults& defaults, const SettingDescriptor& setting)
{
    return UserSetting::text(setting, defaults);
}

} // namespace

QString effectivePathBarFillRaw(const UserDefaults& defaults)
{
    if (UserSetting::flag(Setting::pathBarMatchesToolbar, defaults))
        return colourText(defaults, Setting::tessaplumeBackgroundColor);
    if (UserSetting::flag(Setting::pathBarMatchesFilePanel, defaults))
        return colourText(defaults, Setting::filePanelBackgroundColor);
    return colourText(defaults, Setting::pathBarFillColor);
}

bool bottomBandActive(const UserDefaults& defaults)
{
    return UserSetting::text(Setting::pathBarPosition, defaults) == QStringLiteral("bottom")
           && effectivePathBarFillRaw(defaults) != QStringLiteral("system");
}

double deckBandHeight(const UserDefaults& defaults)
{
    return UserSetting::number(Setting::tessaplumeFontSize, defaults)
           + 2 * UserSetting::number(Setting::tessaplumeVerticalPadding, defaults)
           + 2 * UserSetting::number(Setting::tessaplumeVerticalMargin, defaults);
}

double toolbarBandHeight(const UserDefaults& defaults, bool deckShown)
{
    return 52 + (deckShown ? deckBandHeight(defaults) : 0);
}

double rightSidebarWidth(const UserDefaults& defaults)
{
    return std::clamp(UserSetting::number(Setting::rightSidebarWidth, defaults),
                      rightSidebarMinWidth, rightSidebarMaxWidth);
}

} // namespace MainWindowBands
