#include "Features/RightSidebar/Views/RightSidebarAppearance.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/ColorHex.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QWidget>

namespace RightSidebarAppearance {

Colours colours(const UserDefaults& defaults)
{
    const bool follow = UserSetting::flag(Setting::rightSidebarMatchesFilePanel, defaults);
    const SettingDescriptor& background =
        follow ? Setting::filePanelBackgroundColor : Setting::rightSidebarBackgroundColor;
    const SettingDescriptor& foreground =
        follow ? Setting::filePanelForegroundColor : Setting::rightSidebarForegroundColor;
    return {ColorHex::colorFromHex(UserSetting::text(background, defaults)),
            ColorHex::colorFromHex(UserSetting::text(foreground, defaults))};
}

bool affects(const QString& key)
{
    for (const SettingDescriptor* setting :
         {&Setting::rightSidebarMatchesFilePanel, &Setting::rightSidebarBackgroundColor,
          &Setting::rightSidebarForegroundColor, &Setting::filePanelBackgroundColor,
          &Setting::filePanelForegroundColor, &Setting::rightSidebarFontSize,
          &Setting::appFontFamily}) {
        if (setting->key == key)
            return true;
    }
    return false;
}

void apply(QWidget& sidebar, const UserDefaults& defaults)
{
    const Colours chosen = colours(defaults);
    QPalette palette = QApplication::palette();
    if (chosen.background) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, *chosen.background);
    }
    if (chosen.foreground) {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, *chosen.foreground);
    }
    sidebar.setPalette(palette);
    sidebar.setAutoFillBackground(chosen.background.has_value());
    sidebar.setFont(AppFont::font(UserSetting::text(Setting::appFontFamily, defaults),
                                  UserSetting::number(Setting::rightSidebarFontSize, defaults),
                                  QFont::Normal));
}

} // namespace RightSidebarAppearance
