/*
 * Turns stored settings into optional colours, where an empty one means the platform's own. read()
 * fetches the raw values and passes them to fromSettings(), which resolves them;
 * statusBarBackground() later derives its colour from that result.
 */
#include "Features/Tray/ViewModels/TrayPopupColors.h"

#include "Common/UI/BackgroundColorSetting.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <algorithm>

namespace {

// Serves both as the marker and as the default in read(), so a setting that was never stored
// leaves its colour empty.
const QString systemColor = QStringLiteral("system");

} // namespace

TrayPopupColors TrayPopupColors::fromSettings(const QString& backgroundRaw,
                                                        double opacity,
                                                        const QString& foregroundRaw)
{
    TrayPopupColors colors;
    colors.backgroundOpacity = opacity;
    if (backgroundRaw != systemColor) {
        QColor color = BackgroundColorSetting::resolveColor(backgroundRaw);
        // Multiplying keeps the colour's own alpha: 0.5 at opacity 0.8 gives 0.4.
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        colors.background = color;
    }
    if (foregroundRaw != systemColor)
        colors.foreground = BackgroundColorSetting::resolveColor(foregroundRaw);
    return colors;
}

TrayPopupColors TrayPopupColors::read(const UserDefaults& defaults)
{
    return fromSettings(defaults.string(backgroundKey, systemColor),
                        UserSetting::number(Setting::menuBarBackgroundOpacity, defaults),
                        defaults.string(foregroundKey, systemColor));
}

std::optional<QColor> TrayPopupColors::statusBarBackground() const
{
    if (!background)
        return std::nullopt;
    QColor color = *background;
    // `background` already carries the opacity: an opaque colour at 0.8 arrives with alpha 0.8 and
    // leaves with 0.8 × 0.9 = 0.72.
    color.setAlphaF(static_cast<float>(color.alphaF() * std::min(backgroundOpacity + 0.1, 1.0)));
    return color;
}
