/*
 * Builds the name lists that two descriptors take as their choices, and makes the registry
 * searchable. all() hands out one fixed list of pointers, and find() turns that list into a hash
 * from key to descriptor on its first call. No descriptor is copied, so a pointer from either
 * function is the address of the Setting variable itself. A descriptor left out of all() can still
 * be read by its variable name, but find() returns null for its key. The two name functions run
 * earlier than the lookups, while the descriptors are being constructed.
 */
#include "Domain/Settings/SettingsRegistry.h"

#include "Domain/Models/PaneStartupMode.h"
#include "Domain/Models/TerminalAppOption.h"

#include <QHash>

namespace Setting {

// Called by the initialiser of startupPaneMode, so it runs during static initialisation and may
// use only what is ready by then.
QStringList paneModeNames()
{
    QStringList names;
    // Keeps the order of allPaneStartupModes; a mode added there becomes an allowed value without
    // touching the descriptor.
    for (PaneStartupMode mode : allPaneStartupModes)
        names << rawName(mode);
    return names;
}

// Has the same early call as paneModeNames(), here from the initialiser of terminalApp.
QStringList terminalNames()
{
    QStringList names;
    for (TerminalAppOption option : allTerminalAppOptions)
        names << rawName(option);
    return names;
}

} // namespace Setting

namespace SettingsRegistry {

// The list is a local static: the first call builds it, C++ makes other threads wait meanwhile,
// and later calls only read it.
const QList<const SettingDescriptor*>& all()
{
    // A new setting needs its address entered here by hand; the compiler does not notice a
    // forgotten one.
    static const QList<const SettingDescriptor*> descriptors{
        &Setting::pathBarPosition,
        &Setting::startupPaneMode,
        &Setting::filePanelFontSize,
        &Setting::listNameColumnAutoWidth,
        &Setting::showFolderSizesInList,
        &Setting::terminalApp,
        &Setting::menuBarVisibility,
        &Setting::checkForUpdatesAutomatically,
        &Setting::updateFeedURL,
        &Setting::manualHost,
        &Setting::previousFolderHandler,
        &Setting::newTabStartPath,
        &Setting::newTabStartBookmark,
        &Setting::sidebarStartupMode,
        &Setting::sidebarRowPadding,
        &Setting::sidebarFontSize,
        &Setting::sidebarTreeRowPadding,
        &Setting::sidebarTreeFontSize,
        &Setting::showFavoriteHome,
        &Setting::showFavoriteDocuments,
        &Setting::showFavoriteDesktop,
        &Setting::showFavoriteDownloads,
        &Setting::showFavoriteApplications,
        &Setting::showFavoriteMovies,
        &Setting::showFavoriteMusic,
        &Setting::showFavoritePictures,
        &Setting::showWorkspacesSection,
        &Setting::showLocationsSection,
        &Setting::showLocationTrash,
        &Setting::showTagsSection,
        &Setting::showSmartFoldersSection,
        &Setting::tessaplumeVerticalPadding,
        &Setting::tessaplumeVerticalMargin,
        &Setting::tessaplumeFontSize,
        &Setting::tessaplumeGroupOpenMode,
        &Setting::tessaplumeShowRemoteConnections,
        &Setting::tessaplumeShowFavorites,
        &Setting::tessaplumeShowHome,
        &Setting::tessaplumeShowRecentFolders,
        &Setting::menuBarShowHome,
        &Setting::menuBarShowDocuments,
        &Setting::menuBarShowDesktop,
        &Setting::menuBarShowDownloads,
        &Setting::menuBarShowApplications,
        &Setting::menuBarShowMusic,
        &Setting::menuBarShowPictures,
        &Setting::menuBarShowMovies,
        &Setting::menuBarShowWorkspaces,
        &Setting::menuBarWorkspacesAlwaysExpanded,
        &Setting::menuBarShowRemoteConnections,
        &Setting::menuBarRemoteConnectionsAlwaysExpanded,
        &Setting::menuBarOpenInFirstPanel,
        &Setting::menuBarOpenInNewTab,
        &Setting::focusColor,
        &Setting::appearanceMode,
        &Setting::tessaplumeBackgroundColor,
        &Setting::pathBarBackgroundColor,
        &Setting::pathBarItemForegroundColor,
        &Setting::pathBarFillColor,
        &Setting::pathBarMatchesToolbar,
        &Setting::pathBarMatchesFilePanel,
        &Setting::menuBarBackgroundColor,
        &Setting::menuBarBackgroundOpacity,
        &Setting::menuBarForegroundColor,
        &Setting::sidebarBackgroundColor,
        &Setting::sidebarBackgroundOpacity,
        &Setting::sidebarForegroundColor,
        &Setting::sidebarUseToolbarImage,
        &Setting::sidebarToolbarImageOpacity,
        &Setting::sidebarImageFit,
        &Setting::sidebarBackgroundImageFilename,
        &Setting::sidebarBackgroundImageHPosition,
        &Setting::toolbarBackgroundImageFilename,
        &Setting::toolbarBackgroundImageOpacity,
        &Setting::toolbarBackgroundImageVPosition,
        &Setting::filePanelBackgroundColor,
        &Setting::filePanelZebraColor,
        &Setting::filePanelForegroundColor,
        &Setting::rightSidebarMatchesFilePanel,
        &Setting::rightSidebarBackgroundColor,
        &Setting::rightSidebarForegroundColor,
        &Setting::tabBarMatchesFilePanel,
        &Setting::tabBarBackgroundColor,
        &Setting::tabBarForegroundColor,
        &Setting::tabBarActiveOutlineOpacity,
        &Setting::tessaplumeChipBackgroundColor,
        &Setting::tessaplumeChipForegroundColor,
        &Setting::appFontFamily,
        &Setting::tabBarFontSize,
        &Setting::pathBarFontSize,
        &Setting::rightSidebarFontSize,
        &Setting::sidebarMode,
        &Setting::showRightSidebar,
        &Setting::rightSidebarWidth,
        &Setting::rightSidebarSelectedTab};
    return descriptors;
}

// The match is exact, including case: "terminalApp" finds &Setting::terminalApp, "TerminalApp"
// gives null.
const SettingDescriptor* find(const QString& key)
{
    // Built once from the descriptors' keys, so the first call has to come after they are
    // constructed.
    static const QHash<QString, const SettingDescriptor*> byKey = [] {
        QHash<QString, const SettingDescriptor*> map;
        // insert() replaces an existing entry, so with two equal keys the descriptor later in
        // all() would win.
        for (const SettingDescriptor* descriptor : all())
            map.insert(descriptor->key, descriptor);
        return map;
    }();
    // value() adds no entry for an unknown key, so lookups leave the shared map unchanged.
    return byKey.value(key, nullptr);
}

} // namespace SettingsRegistry
