/*
 * Fills the settings form with the tray popup's options. Two of the sections pair a "show" flag
 * with an "always expanded" flag that is usable only while the first is on.
 */
#include "Features/Settings/Views/TraySettingsView.h"

#include "Common/Utilities/TrayFavorite.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QCheckBox>

TraySettingsView::TraySettingsView(UserDefaults& defaults, QWidget* parent)
    : SettingsForm(defaults, parent)
{
    setObjectName(QStringLiteral("menuBar"));
    const Section workspaces =
        addSection("settings.menu_bar.workspaces.section", "settings.menu_bar.workspaces.footer");
    addFlag(workspaces, Setting::menuBarShowWorkspaces);
    // The setting in the list and the one read by the lambda must stay the same. `this->` is
    // needed because the parameter `defaults` hides the inherited method.
    enableWhile(
        addFlag(workspaces, Setting::menuBarWorkspacesAlwaysExpanded),
        {&Setting::menuBarShowWorkspaces},
        [this] { return UserSetting::flag(Setting::menuBarShowWorkspaces, this->defaults()); },
        false);

    const Section remote = addSection("settings.menu_bar.remote_connections.section",
                                      "settings.menu_bar.remote_connections.footer");
    addFlag(remote, Setting::menuBarShowRemoteConnections);
    enableWhile(
        addFlag(remote, Setting::menuBarRemoteConnectionsAlwaysExpanded),
        {&Setting::menuBarShowRemoteConnections},
        [this] {
            return UserSetting::flag(Setting::menuBarShowRemoteConnections, this->defaults());
        },
        false);

    const Section favourites =
        addSection("settings.menu_bar.favorites.section", "settings.menu_bar.favorites.footer");
    for (TrayFavorite favourite : allTrayFavorites) {
        // The descriptor is looked up by key at run time, unlike the named settings above. A
        // favourite whose key is not registered gets no check box; the others are unaffected.
        if (const SettingDescriptor* setting =
                SettingsRegistry::find(TrayFavorites::settingsKey(favourite)))
            addFlag(favourites, *setting)->setText(TrayFavorites::title(favourite));
    }

    const Section navigation =
        addSection("settings.menu_bar.navigation.section", "settings.menu_bar.navigation.footer");
    addFlag(navigation, Setting::menuBarOpenInFirstPanel);
    addFlag(navigation, Setting::menuBarOpenInNewTab);
}
