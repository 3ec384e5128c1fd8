#include "Features/MenuBarExtra/ViewModels/MenuBarPopoverColors.h"

#include "Common/UI/TessaplumeBackgroundSetting.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <algorithm>

namespace {

const QString systemColor = QStringLiteral("system");

} // namespace

MenuBarPopoverColors MenuBarPopoverColors::fromSettings(const QString& backgroundRaw,
                                                        double opacity,
                                                        const QString& foregroundRaw)
{
    MenuBarPopoverColors colors;
    colors.backgroundOpacity = opacity;
    if (backgroundRaw != systemColor) {
        QColor color = TessaplumeBackgroundSetting::resolveColor(backgroundRaw);
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        colors.background = color;
    }
    if (foregroundRaw != systemColor)
        colors.foreground = TessaplumeBackgroundSetting::resolveColor(foregroundRaw);
    return colors;
}

MenuBarPopoverColors MenuBarPopoverColors::read(const UserDefaults& defaults)
{
    return fromSettings(defaults.string(backgroundKey, systemColor),
                        UserSetting::number(Setting::menuBarBackgroundOpacity, defaults),
                        defaults.string(foregroundKey, systemColor));
}

std::optional<QColor> MenuBarPopoverColors::statusBarBackground() const
{
    if (!background)
        return std::nullopt;
    QColor color = *background;
    color.setAlphaF(static_cast<float>(color.alphaF() * std::min(backgroundOpacity + 0.1, 1.0)));
    return color;
}
