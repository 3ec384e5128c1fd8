#include "Features/Deck/Views/DeckChipStyle.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/BackgroundColorSetting.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

namespace {

const QString kSystem = QStringLiteral("system");

} // namespace

DeckChipStyle DeckChipStyle::read(const UserDefaults& defaults)
{
    DeckChipStyle style;
    style.fontSize = UserSetting::number(Setting::tessaplumeFontSize, defaults);
    style.fontFamily = UserSetting::text(Setting::appFontFamily, defaults);
    style.foregroundRaw = defaults.string(foregroundKey, kSystem);
    style.backgroundRaw = defaults.string(backgroundKey, kSystem);
    style.verticalPadding = UserSetting::number(Setting::tessaplumeVerticalPadding, defaults);
    return style;
}

double DeckChipStyle::bandHeight(const UserDefaults& defaults)
{
    return UserSetting::number(Setting::tessaplumeFontSize, defaults)
           + 2 * UserSetting::number(Setting::tessaplumeVerticalPadding, defaults)
           + 2 * UserSetting::number(Setting::tessaplumeVerticalMargin, defaults);
}

QFont DeckChipStyle::font() const
{
    return AppFont::font(fontFamily, fontSize, QFont::Normal);
}

QColor DeckChipStyle::foreground(const QColor& paletteText) const
{
    return foregroundRaw == kSystem ? paletteText
                                    : BackgroundColorSetting::resolveColor(foregroundRaw);
}

QColor DeckChipStyle::chevron(const QColor& paletteSecondary) const
{
    if (foregroundRaw == kSystem)
        return paletteSecondary;
    QColor color = BackgroundColorSetting::resolveColor(foregroundRaw);
    color.setAlphaF(0.7f * color.alphaF());
    return color;
}

QColor DeckChipStyle::background(const QColor& paletteText) const
{
    if (backgroundRaw != kSystem)
        return BackgroundColorSetting::resolveColor(backgroundRaw);
    // The quaternary label colour is the text colour at about a quarter; 40 % of that.
    QColor color = paletteText;
    color.setAlphaF(0.26f * 0.4f);
    return color;
}
