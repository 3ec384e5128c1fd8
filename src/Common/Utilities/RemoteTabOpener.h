#pragma once

#include "Domain/Models/PaneStartupMode.h"

#include <QUrl>

class NavigationCoordinator;
class RecentFoldersStore;
class RemoteConnection;
class UserDefaults;

// Puts things into a panel on behalf of other parts of the app: the remote tab of a saved
// connection (deck, sidebar, tray, connection editor) and a folder chosen in the
// tray. Main thread only; nothing is reported.
namespace RemoteTabOpener {

// Makes the active panel's first tab that browses `connection` its active tab; without one,
// opens a new tab in that panel whose remote browser serves the connection (it connects when its
// panel first shows it). Other panels are not searched.
void openOrReuseRemoteTab(RemoteConnection& connection, NavigationCoordinator& coordinator);

// Opens `folder` as "menuBarOpenInFirstPanel" and "menuBarOpenInNewTab" say (a missing or
// non-Boolean value counts as true): in the first visible panel of `paneMode` or the active
// panel, in a new tab (recorded as a recent folder) or in that panel's active tab; that panel
// then becomes the active one.
void navigateFromTray(const QUrl& folder, NavigationCoordinator& coordinator,
                         PaneStartupMode paneMode, UserDefaults& defaults,
                         RecentFoldersStore& recentFolders);

} // namespace RemoteTabOpener
