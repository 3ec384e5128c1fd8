/*
 * Converts between the tabs open in a NavigationCoordinator and the plain records of a
 * WorkspaceSnapshot. `capture` only reads the coordinator and the settings and fills a copy of
 * `meta`; `restore` goes the other way, building new tabs from the records and handing them to the
 * coordinator panel by panel. The helpers above these two deal with one tab or one panel each, and
 * the layout functions pair the ratio fields with their settings keys. No state is kept here:
 * folder accesses belong to the SessionBookmarkScope, which must live as long as the restored tabs
 * need them.
 */
#include "Common/Utilities/WorkspaceSessionBridge.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RemoteTabBrowser.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <algorithm>

namespace WorkspaceSessionBridge {

namespace {

TabRecord captureTab(const TabState& tab, qint64 index, const std::optional<QUuid>& activeID)
{
    TabRecord record;
    record.viewModeRaw = rawName(tab.viewMode());
    record.iconSize = tab.iconSize();
    // An empty `activeID` equals no tab id, so a panel without an active tab gets no record marked
    // active.
    record.isActive = activeID == tab.id();
    record.index = index;
    // A browser that cannot name its connection could not be restored as remote; such a tab is
    // kept by its folder like a local one instead of as a record that restores to nowhere.
    if (const RemoteTabBrowser* browser = RemoteTabBrowser::of(tab)) {
        record.remoteConnectionID = browser->connectionID();
        return record;
    }
    const QUrl url = tab.history().current;
    record.urlPath = url.toLocalFile();
    // The path is stored in either case, so `restoredFolder` still has something to fall back on
    // when the bookmark no longer resolves.
    if (!SystemFolderURLs::isWithinHomeScope(url))
        record.bookmarkData = ItemReference::createPreferringScope(url);
    return record;
}

// Prefers the bookmark and uses the saved path when there is none or it does not resolve. Access
// is started only for folders outside the home scope, matching the condition under which
// `captureTab` creates bookmarks, but it is checked again on the resolved URL because that may
// differ from the saved path.
QUrl restoredFolder(const TabRecord& record, SessionBookmarkScope& scope)
{
    if (record.bookmarkData) {
        if (const auto resolved =
                ItemReference::resolvePreferringScope(*record.bookmarkData)) {
            if (!SystemFolderURLs::isWithinHomeScope(*resolved))
                scope.startAccess(*resolved);
            return *resolved;
        }
    }
    return QUrl::fromLocalFile(record.urlPath);
}

// A failed fetch counts as "not saved": the caller then drops that one tab, and the rest of the
// restore goes on instead of ending in an exception.
RemoteConnection* savedConnection(const QUuid& id, ModelContext& context)
{
    try {
        const QList<RemoteConnection*> found = context.fetch<RemoteConnection>(
            [&](const RemoteConnection& connection) { return connection.id() == id; });
        return found.isEmpty() ? nullptr : found.first();
    } catch (const AppError&) {
        return nullptr;
    }
}

// A remote record comes back only while its connection is saved. When the window cannot browse
// remote folders yet, a home tab keeps its place, so the panel's order and active tab survive.
TabStatePtr restoreRemoteTab(const QUuid& connectionID, NavigationCoordinator& coordinator,
                             ModelContext& context)
{
    RemoteConnection* connection = savedConnection(connectionID, context);
    if (!connection)
        return {};
    if (TabStatePtr tab = coordinator.makeRemoteTab(*connection)) {
        // Starting the app or switching workspaces must not unlock keyrings or reach servers.
        if (RemoteTabBrowser* browser = RemoteTabBrowser::of(*tab))
            browser->deferConnectionUntilOpened();
        return tab;
    }
    return coordinator.makeTab(NavigationCoordinator::homeFolderURL());
}

// The result points into `snapshot`, so it is valid only while the snapshot is alive and
// unchanged. With two records for the same panel the first wins; null means the panel has no
// record, which `restore` treats like an empty tab list.
const QList<TabRecord>* firstPanelRecord(const WorkspaceSnapshot& snapshot, PanelID panel)
{
    const QString name = rawName(panel);
    for (const PanelSnapshotRecord& record : snapshot.panels) {
        if (record.panelRaw == name)
            return &record.tabs;
    }
    return nullptr;
}

} // namespace

WorkspaceSnapshot capture(const NavigationCoordinator& coordinator, PaneStartupMode paneMode,
                          const WorkspaceSnapshot& meta, const UserDefaults& defaults)
{
    // Starting from `meta` keeps what is not window content, such as the id, name and sort order.
    // Its old panels have to go first: new records are appended, and `firstPanelRecord` would
    // otherwise find the old ones.
    WorkspaceSnapshot snapshot = meta;
    snapshot.panels.clear();
    for (PanelID panel : allPanelIDs) {
        const auto active = coordinator.panelActiveTabIDs().constFind(panel);
        const std::optional<QUuid> activeID = active == coordinator.panelActiveTabIDs().constEnd()
                                                  ? std::nullopt
                                                  : std::optional(*active);
        // A panel without tabs still gets its record, with an empty list.
        PanelSnapshotRecord record{rawName(panel), {}};
        const NavigationCoordinator::TabList tabs = coordinator.panelTabs().value(panel);
        for (qsizetype i = 0; i < tabs.size(); ++i)
            record.tabs.append(captureTab(*tabs[i], i, activeID));
        snapshot.panels.append(record);
    }
    snapshot.paneModeRaw = rawName(paneMode);
    snapshot.activePanelRaw = rawName(coordinator.activePanel());
    snapshot.layout = currentLayout(defaults);
    snapshot.updatedAt = QDateTime::currentDateTimeUtc();
    return snapshot;
}

WorkspaceSnapshot capture(const NavigationCoordinator& coordinator, PaneStartupMode paneMode,
                          const WorkspaceSnapshot& meta)
{
    return capture(coordinator, paneMode, meta, UserDefaults::standard());
}

PaneStartupMode restore(const WorkspaceSnapshot& snapshot, NavigationCoordinator& coordinator,
                        SessionBookmarkScope& scope, ModelContext& context, UserDefaults& defaults)
{
    // This must come before any tab is rebuilt, because `restoredFolder` starts the new accesses
    // on the same scope and a later release would end those too.
    scope.releaseAll();
    for (PanelID panel : allPanelIDs) {
        QList<TabRecord> records;
        if (const QList<TabRecord>* found = firstPanelRecord(snapshot, panel))
            records = *found;
        // The saved `index` decides the order, not the position in the list. Records with equal
        // indexes keep their stored order: 2, 0, 0 becomes the first 0, the second 0, then 2.
        std::stable_sort(records.begin(), records.end(),
                         [](const TabRecord& a, const TabRecord& b) { return a.index < b.index; });

        NavigationCoordinator::TabList tabs;
        std::optional<QUuid> activeID;
        for (const TabRecord& record : std::as_const(records)) {
            TabStatePtr tab;
            if (record.remoteConnectionID) {
                tab = restoreRemoteTab(*record.remoteConnectionID, coordinator, context);
                // Skipping closes the gap: of three records whose second has lost its connection,
                // the first and third become neighbours. If the skipped record was the active one,
                // `activeID` stays empty.
                if (!tab)
                    continue;
            } else {
                tab = coordinator.makeTab(restoredFolder(record, scope),
                                          fileListViewModeFromRawOrList(record.viewModeRaw),
                                          record.iconSize);
            }
            tabs.append(tab);
            // Tab ids are not part of a record, so the active tab is remembered by the id of the
            // tab just made. If several records are marked active, the last one restored wins.
            if (record.isActive)
                activeID = tab->id();
        }
        // `activeID` is still empty here, since it is set only together with an appended tab.
        if (tabs.isEmpty())
            tabs.append(coordinator.makeTab(NavigationCoordinator::homeFolderURL()));
        coordinator.replaceTabs(tabs, activeID, panel);
    }
    applyLayout(snapshot.layout, defaults);
    coordinator.setActivePanel(fromRaw<PanelID>(snapshot.activePanelRaw).value_or(PanelID::left));
    return fromRaw<PaneStartupMode>(snapshot.paneModeRaw).value_or(PaneStartupMode::single);
}

PaneStartupMode restore(const WorkspaceSnapshot& snapshot, NavigationCoordinator& coordinator,
                        SessionBookmarkScope& scope, ModelContext& context)
{
    return restore(snapshot, coordinator, scope, context, UserDefaults::standard());
}

LayoutRatios currentLayout(const UserDefaults& defaults)
{
    LayoutRatios layout;
    for (const LayoutRatios::Field& field : LayoutRatios::fields()) {
        const std::optional<QVariant> value = defaults.object(QString(field.settingsKey));
        if (!value)
            continue;
        if (UserDefaults::isNumber(*value))
            layout.*field.member = value->toDouble();
    }
    return layout;
}

LayoutRatios currentLayout()
{
    return currentLayout(UserDefaults::standard());
}

// Ratios without a value are skipped rather than cleared, so a layout holding just one ratio of
// 0.4 writes one key and leaves the window's other splits where they are.
void applyLayout(const LayoutRatios& layout, UserDefaults& defaults)
{
    for (const LayoutRatios::Field& field : LayoutRatios::fields()) {
        if (const std::optional<double>& ratio = layout.*field.member)
            defaults.set(QString(field.settingsKey), *ratio);
    }
}

void applyLayout(const LayoutRatios& layout)
{
    applyLayout(layout, UserDefaults::standard());
}

} // namespace WorkspaceSessionBridge
