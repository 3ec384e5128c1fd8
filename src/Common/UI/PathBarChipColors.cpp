#include "Common/UI/PathBarChipColors.h"

#include "Common/UI/ColorHex.h"
#include "Common/UI/TessaplumeBackgroundSetting.h"
#include "Infrastructure/Platform/UserDefaults.h"

PathBarChipColors PathBarChipColors::from(const UserDefaults& defaults, const QPalette& palette)
{
    const QString system = QStringLiteral("system");
    const QString chipRaw = defaults.string(QStringLiteral("pathBarBackgroundColor"), system);
    const QString textRaw = defaults.string(QStringLiteral("pathBarItemForegroundColor"), system);
    return {chipRaw == system ? palette.color(QPalette::Base)
                              : TessaplumeBackgroundSetting::resolveColor(chipRaw),
            textRaw == system ? std::nullopt : ColorHex::colorFromHex(textRaw)};
}
