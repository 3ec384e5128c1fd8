#include "Features/Sidebar/ViewModels/SidebarChromeStyle.h"

#include "Common/UI/ColorHex.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

namespace {

std::optional<QColor> settingColor(const UserDefaults& defaults, const QString& key)
{
    const QString raw = defaults.string(key, QStringLiteral("system"));
    if (raw == u"system")
        return std::nullopt;
    return ColorHex::colorFromHex(raw);
}

} // namespace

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
