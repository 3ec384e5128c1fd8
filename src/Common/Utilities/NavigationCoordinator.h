#pragma once

#include "Common/Utilities/ColumnWidthStorage.h"
#include "Common/Utilities/TabFolderModelHooks.h"
#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/PanelID.h"
#include "Domain/Models/TabState.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class RecentFoldersStore;
class RemoteConnection;
class RemoteTabBrowser;
class SessionBookmarkScope;
class UserDefaults;

// What a NavigationCoordinator works with; empty members take the app's shared instances.
struct NavigationCoordinatorServices {
    UserDefaults* defaults = nullptr;            // settings and column layouts
    RecentFoldersStore* recentFolders = nullptr; // records every navigated folder
    TabFolderModelHooks folderModels;
    // A remote browser model (a RemoteTabBrowser) for a saved connection, not yet connected; the
    // tab takes ownership. Left empty while the window cannot browse remote folders.
    std::function<QObject*(RemoteConnection& connection)> makeRemoteBrowser;
    // Writes one user-action line of the navigation category.
    std::function<void(const QString&)> logAction;
};

// The window's model of its six panel slots: for each PanelID an ordered list of tabs and which of
// them is active, plus the window's active panel. Every navigation of the app goes through it;
// the views read it and follow its change signals. Also keeps the remote tabs of workspaces the
// user left (the stash), each panel's list-column layout, and the autosave signature that drives
// the tab-session save.
//
// Operations that take an optional panel act on `activePanel()`, read once when they start. None
// reports a failure: a missing panel entry, an unknown tab id or a lone last tab make it do
// nothing. Tab lookups are linear scans of a panel's (short) list. Main thread only; the remote
// browser's going up, going back and disconnecting are started on a later turn of the event loop
// and not waited for.
class NavigationCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(PanelID activePanel READ activePanel WRITE setActivePanel NOTIFY activePanelChanged)
    Q_PROPERTY(QString autosaveSignature READ autosaveSignature NOTIFY autosaveSignatureChanged)

public:
    using TabList = QList<TabStatePtr>;

    using Services = NavigationCoordinatorServices;

    static constexpr double kNewTabIconSize = 64.0;

    // Six panels of one list-mode tab each at `initialURL`, else at the home folder; the left
    // panel active; column layouts loaded from the user defaults.
    explicit NavigationCoordinator(Services services = {},
                                   const std::optional<QUrl>& initialURL = std::nullopt,
                                   QObject* parent = nullptr);
    ~NavigationCoordinator() override;

    // The user's real home folder: the start of new windows, the last fallback of a new tab.
    static QUrl homeFolderURL();

    // A new tab at `folder` with a new id and its own folder model; not yet in any panel. Used by
    // the session and workspace restores as well.
    TabStatePtr makeTab(const QUrl& folder, FileListViewMode viewMode = FileListViewMode::list,
                        double iconSize = kNewTabIconSize);

    // A remote tab for `connection` with a new id at the home folder in list mode, its browser
    // made but not connected; not yet in any panel. Null when no remote browser can be made.
    TabStatePtr makeRemoteTab(RemoteConnection& connection);

    // --- State ---

    PanelID activePanel() const { return m_activePanel; }
    // A change is logged as a user action ("active panel left → right").
    void setActivePanel(PanelID panel);

    // Every panel's tabs, in tab-bar order.
    const QHash<PanelID, TabList>& panelTabs() const { return m_panelTabs; }
    // Replaces a panel's tabs (restores, the tab bar); always notifies. Callers keep at least one
    // tab in every panel.
    void setPanelTabs(PanelID panel, const TabList& tabs);

    // Every panel's active tab id; a panel may lack one.
    const QHash<PanelID, QUuid>& panelActiveTabIDs() const { return m_panelActiveTabID; }
    // Sets (or, with nothing, removes) a panel's active tab id; an equal value changes nothing.
    void setPanelActiveTabID(PanelID panel, const std::optional<QUuid>& id);

    // A title the window shows instead of the active folder's name while set.
    std::optional<QString> effectiveTitleOverride() const { return m_titleOverride; }
    void setEffectiveTitleOverride(const std::optional<QString>& title);

    // The window's session scope, which holds access to a configured new-tab start folder. Held
    // weakly; set once right after creation.
    void setBookmarkScope(SessionBookmarkScope* scope);

    // --- Queries ---

    // The panel's active tab; null when the panel has none (no fallback to its first tab).
    TabStatePtr activeTab(std::optional<PanelID> panel = std::nullopt) const;
    // The panel's tabs; empty when it has no entry.
    TabList tabs(std::optional<PanelID> panel = std::nullopt) const;
    // The folder of the active panel's active tab, else the home folder.
    QUrl activeURL() const;
    // Remote tab: whether its browser can go back; local tab: whether its history can.
    bool canGoBack(std::optional<PanelID> panel = std::nullopt) const;

    // --- Navigation ---

    // Logs the navigation, moves the panel's active tab (remote ones too) to `folder` and records
    // it as a recent folder, even when the panel has no active tab.
    void navigate(const QUrl& folder, std::optional<PanelID> panel = std::nullopt);
    // A drag that rested on `folder` opens it in the panel as `navigate` does, but records no
    // recent folder: the user only passed through it on the way to a drop.
    void springOpen(const QUrl& folder, PanelID panel);
    // To the parent folder and records it (nothing at the root); a remote tab's browser goes up.
    void goUp(std::optional<PanelID> panel = std::nullopt);
    // One step back in the tab's history; a remote tab's browser goes back instead.
    void goBack(std::optional<PanelID> panel = std::nullopt);
    // One step forward in the tab's history, remote or not.
    void goForward(std::optional<PanelID> panel = std::nullopt);

    // --- Tabs ---

    // Appends a tab at `folder`, else at the configured start folder, else at the folder of the
    // panel's active tab, else at home, and makes it the panel's active tab.
    TabStatePtr newTab(const std::optional<QUrl>& folder = std::nullopt,
                       std::optional<PanelID> panel = std::nullopt);
    // The new-tab start folder of the settings ("newTabStartPath", with "newTabStartBookmark"
    // resolved when present); nothing when no path is set. A resolved bookmark's access is held
    // by the session scope.
    std::optional<QUrl> configuredNewTabStartURL();
    // Closes the tab unless it is the panel's last: a remote tab is disconnected, its search is
    // closed; when it was active its right neighbour (or the new last tab) becomes active.
    void closeTab(const QUuid& tabID, std::optional<PanelID> panel = std::nullopt);
    void closeActiveTab(std::optional<PanelID> panel = std::nullopt);
    // Closes every other tab of the panel as `closeTab` would and activates the kept one.
    void closeOtherTabs(const QUuid& keptID, std::optional<PanelID> panel = std::nullopt);
    // Moves a tab within its panel to `destination`, clamped to the list; the active tab stays.
    void moveTab(const QUuid& tabID, qsizetype destination,
                 std::optional<PanelID> panel = std::nullopt);
    // Activates the neighbouring tab, wrapping around.
    void nextTab(std::optional<PanelID> panel = std::nullopt);
    void previousTab(std::optional<PanelID> panel = std::nullopt);
    void setActiveTab(const QUuid& tabID, std::optional<PanelID> panel = std::nullopt);
    // Puts `tabs` in the panel (ignored when empty), activating `activeID` when one of them has
    // it, else the first. The replaced tabs are neither disconnected nor have their search closed.
    void replaceTabs(const TabList& tabs, const std::optional<QUuid>& activeID, PanelID panel);

    // --- Remote tabs of workspaces left ---

    // Remembers the remote tabs of every panel (position, whether active) for `workspaceID`; the
    // panels are not changed. Tabs of an earlier stash of that workspace that are in no panel any
    // more are disconnected.
    void stashRemoteTabs(const QUuid& workspaceID);
    // Puts the stashed tabs back at their positions, each replacing a fresh tab of the same saved
    // connection, and forgets the stash.
    void reattachRemoteTabs(const QUuid& workspaceID);
    // Disconnects the workspace's stashed tabs and forgets them (the workspace was deleted).
    void discardStashedRemotes(const QUuid& workspaceID);
    // At quit: disconnects every stashed tab and empties the stash.
    void disconnectAllStashedRemotes();
    // At quit: disconnects every remote tab in the panels; the tabs stay.
    void disconnectAllLiveRemotes();

    // --- List-column layout, one per panel ---

    QList<FileListColumn> columnOrder(PanelID panel) const;
    ColumnWidths columnWidths(PanelID panel) const;
    // Stores and persists a changed order; the order the panel has already changes nothing.
    void setColumnOrder(const QList<FileListColumn>& order,
                        std::optional<PanelID> panel = std::nullopt);
    void setColumnWidths(const ColumnWidths& widths, std::optional<PanelID> panel = std::nullopt);

    // The active panel's raw name, "#", then for every panel "name:tabCount:activeID:folder:
    // viewMode:iconSize" joined by "|". Changes exactly when the session worth saving does.
    QString autosaveSignature() const;

signals:
    void activePanelChanged();
    void panelTabsChanged(PanelID panel);
    void panelActiveTabIDChanged(PanelID panel);
    void effectiveTitleOverrideChanged();
    void columnOrderChanged(PanelID panel);
    void columnWidthsChanged(PanelID panel);
    // Emitted with the new text whenever the signature changes (not for its first value).
    void autosaveSignatureChanged(const QString& signature);

private:
    struct StashedRemoteTab {
        qsizetype index = 0;
        bool wasActive = false;
        TabStatePtr tab;
    };
    struct PanelRemoteStash {
        QList<StashedRemoteTab> remotes;
        bool wasRemoteOnly = false;
    };
    using WorkspaceStash = QHash<PanelID, PanelRemoteStash>;

    PanelID resolve(std::optional<PanelID> panel) const { return panel.value_or(m_activePanel); }
    // Runs a remote tab's browser action on a later turn, while the tab still exists.
    static void postToRemoteBrowser(const TabStatePtr& tab,
                                    QFuture<void> (RemoteTabBrowser::*action)());
    std::optional<QUuid> activeTabID(PanelID panel) const;
    void closeSearch(const TabState& tab) const;
    // Starts the browser's disconnect on a later turn; the tab lives until it has finished.
    void disconnectRemote(const TabStatePtr& tab);
    void watch(const TabList& tabs);
    void refreshAutosaveSignature();

    Services m_services;
    PanelID m_activePanel = PanelID::left;
    QHash<PanelID, TabList> m_panelTabs;
    QHash<PanelID, QUuid> m_panelActiveTabID;
    std::optional<QString> m_titleOverride;
    QPointer<SessionBookmarkScope> m_bookmarkScope;
    QHash<QUuid, WorkspaceStash> m_stashedRemoteTabs;
    QHash<PanelID, QList<FileListColumn>> m_panelColumnOrders;
    QHash<PanelID, ColumnWidths> m_panelColumnWidths;
    QString m_autosaveSignature;
};
