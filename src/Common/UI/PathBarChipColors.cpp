#include "Common/UI/PathBarChipColors.h"

#include "Common/UI/ColorHex.h"
#include "Common/UI/BackgroundColorSetting.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

PathBarChipColors PathBarChipColors::from(const UserDefaults& defaults, const QPalette& palette)
{
    const QString system = QStringLiteral("system");
    const QString chipRaw = UserSetting::text(Setting::pathBarBackgroundColor, defaults);
    const QString textRaw = UserSetting::text(Setting::pathBarItemForegroundColor, defaults);
    return {chipRaw == system ? palette.color(QPalette::Base)
                              : BackgroundColorSetting::resolveColor(chipRaw),
            textRaw == system ? std::nullopt : ColorHex::colorFromHex(textRaw)};
}
