#include "Features/Sidebar/ViewModels/SidebarChromeStyle.h"

#include "Common/UI/ColorHex.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<QColor> settingColor(const UserDefaults& defaults, const QString& key)
{
    const QString raw = defaults.string(key, QStringLiteral("system"));
    if (raw == u"system")
        return std::nullopt;
    return ColorHex::colorFromHex(raw);
}

double relativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
           + 0.0722 * linear(color.blueF());
}

double contrast(const QColor& one, const QColor& other)
{
    // By value: std::minmax of two temporaries returns references to them.
    const auto [dark, light] = std::minmax({relativeLuminance(one), relativeLuminance(other)});
    return (light + 0.05) / (dark + 0.05);
}

// `top` at `alpha` over `bottom`, as the painter blends them.
QColor blend(const QColor& top, const QColor& bottom, double alpha)
{
    const auto mix = [alpha](double over, double under) {
        return over * alpha + under * (1 - alpha);
    };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())),
                            float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

} // namespace

QColor SidebarChromeStyle::readableBand(const QColor& text, const QColor& band)
{
    // The worst pictures are plain black and plain white; anything else lies between them.
    const QColor opaque = QColor::fromRgb(band.rgb());
    const double goal = std::min(4.5, contrast(text, opaque));
    QColor result = opaque;
    for (int step = 0; step <= 20; ++step) {
        const double alpha = step / 20.0;
        if (std::min(contrast(text, blend(opaque, Qt::black, alpha)),
                     contrast(text, blend(opaque, Qt::white, alpha)))
            >= goal - 1e-6) {
            result.setAlphaF(float(alpha));
            return result;
        }
    }
    return result;
}

SidebarChromeStyle SidebarChromeStyle::fromDefaults(const UserDefaults& defaults)
{
    SidebarChromeStyle style;
    style.background = settingColor(defaults, Setting::sidebarBackgroundColor.key);
    if (style.background)
        style.background->setAlphaF(
            static_cast<float>(UserSetting::number(Setting::sidebarBackgroundOpacity, defaults)));
    style.foreground = settingColor(defaults, Setting::sidebarForegroundColor.key);
    style.imageOpacity = UserSetting::number(Setting::sidebarToolbarImageOpacity, defaults);

    const QString sidebarImage =
        UserSetting::text(Setting::sidebarBackgroundImageFilename, defaults);
    const QString toolbarImage =
        UserSetting::text(Setting::toolbarBackgroundImageFilename, defaults);
    if (!sidebarImage.isEmpty()) {
        style.imageSource = ImageSource::sidebar;
        style.imageFilename = sidebarImage;
        style.horizontalPosition =
            UserSetting::number(Setting::sidebarBackgroundImageHPosition, defaults);
    } else if (UserSetting::flag(Setting::sidebarUseToolbarImage, defaults)
               && !toolbarImage.isEmpty()) {
        style.imageSource = ImageSource::toolbar;
        style.imageFilename = toolbarImage;
        style.verticalPosition =
            UserSetting::number(Setting::toolbarBackgroundImageVPosition, defaults);
        style.windowExtend =
            fromRaw<SidebarImageFit>(UserSetting::text(Setting::sidebarImageFit, defaults))
            == SidebarImageFit::toolbarRatio;
    }
    return style;
}
