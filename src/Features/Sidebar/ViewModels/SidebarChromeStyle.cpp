#include "Features/Sidebar/ViewModels/SidebarChromeStyle.h"

#include "Common/UI/ColorHex.h"
#include "Infrastructure/Platform/UserDefaults.h"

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
    style.background = settingColor(defaults, QStringLiteral("sidebarBackgroundColor"));
    if (style.background)
        style.background->setAlphaF(
            static_cast<float>(defaults.number(QStringLiteral("sidebarBackgroundOpacity"), 1)));
    style.foreground = settingColor(defaults, QStringLiteral("sidebarForegroundColor"));
    style.imageOpacity = defaults.number(QStringLiteral("sidebarToolbarImageOpacity"), 1);

    const QString sidebarImage = defaults.string(QStringLiteral("sidebarBackgroundImageFilename"));
    const QString toolbarImage = defaults.string(QStringLiteral("toolbarBackgroundImageFilename"));
    if (!sidebarImage.isEmpty()) {
        style.imageSource = ImageSource::sidebar;
        style.imageFilename = sidebarImage;
        style.horizontalPosition =
            defaults.number(QStringLiteral("sidebarBackgroundImageHPosition"), 0);
    } else if (defaults.boolean(QStringLiteral("sidebarUseToolbarImage"), false)
               && !toolbarImage.isEmpty()) {
        style.imageSource = ImageSource::toolbar;
        style.imageFilename = toolbarImage;
        style.verticalPosition =
            defaults.number(QStringLiteral("toolbarBackgroundImageVPosition"), 0.5);
        style.windowExtend =
            fromRaw<SidebarImageFit>(defaults.string(QStringLiteral("sidebarImageFit")))
            == SidebarImageFit::toolbarRatio;
    }
    return style;
}
