#include "Common/Utilities/RemoteTabOpener.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/RemoteTabBrowser.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"

namespace {

bool booleanOrTrue(const UserDefaults& defaults, const QString& key)
{
    const std::optional<QVariant> value = defaults.object(key);
    if (value && value->typeId() == QMetaType::Bool)
        return value->toBool();
    return true;
}

} // namespace

namespace RemoteTabOpener {

void openOrReuseRemoteTab(RemoteConnection& connection, NavigationCoordinator& coordinator)
{
    const PanelID panel = coordinator.activePanel();
    for (const TabStatePtr& tab : coordinator.tabs(panel)) {
        const RemoteTabBrowser* browser = RemoteTabBrowser::of(*tab);
        if (browser && browser->connectionID() == connection.id()) {
            coordinator.setActiveTab(tab->id(), panel);
            return;
        }
    }
    // The coordinator's hook makes the browser; the new tab of the panel takes it over, so the
    // tab starts where new tabs start and keeps that folder under the remote view.
    const TabStatePtr made = coordinator.makeRemoteTab(connection);
    if (!made)
        return;
    const TabStatePtr tab = coordinator.newTab(std::nullopt, panel);
    tab->setRemoteBrowser(made->remoteBrowser());
}

void navigateFromTray(const QUrl& folder, NavigationCoordinator& coordinator,
                         PaneStartupMode paneMode, UserDefaults& defaults,
                         RecentFoldersStore& recentFolders)
{
    const bool firstPanel = booleanOrTrue(defaults, Setting::menuBarOpenInFirstPanel.key);
    const bool newTab = booleanOrTrue(defaults, Setting::menuBarOpenInNewTab.key);
    PanelID target = coordinator.activePanel();
    if (firstPanel) {
        const QList<PanelID> visible = PaneStartupModes::visiblePanels(paneMode);
        target = visible.isEmpty() ? PanelID::left : visible.first();
    }
    if (newTab) {
        coordinator.newTab(folder, target);
        recentFolders.record(folder);
    } else {
        coordinator.navigate(folder, target);
    }
    coordinator.setActivePanel(target);
}

} // namespace RemoteTabOpener
