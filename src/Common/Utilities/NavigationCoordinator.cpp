#include "Common/Utilities/NavigationCoordinator.h"

#include "Common/Utilities/ColumnOrderStorage.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/RemoteSessionCloser.h"
#include "Common/Utilities/RemoteTabBrowser.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kNewTabStartPathKey = Setting::newTabStartPath.key;
const QString kNewTabStartBookmarkKey = Setting::newTabStartBookmark.key;

QString pathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QString lastPathComponent(const QUrl& url)
{
    QString path = pathOf(url);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty() || path == u"/")
        return path;
    return path.section(u'/', -1);
}

qsizetype indexOfTab(const NavigationCoordinator::TabList& tabs, const QUuid& id)
{
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs[i]->id() == id)
            return i;
    }
    return -1;
}

// Whole points toward zero; a value no integer can hold counts as 0 rather than overflowing.
qint64 truncatedIconSize(double size)
{
    const double whole = std::trunc(size);
    if (!std::isfinite(whole) || std::abs(whole) > 1e15)
        return 0;
    return static_cast<qint64>(whole);
}

} // namespace

NavigationCoordinator::NavigationCoordinator(Services services,
                                             const std::optional<QUrl>& initialURL, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.defaults)
        m_services.defaults = &UserDefaults::standard();
    if (!m_services.recentFolders)
        m_services.recentFolders = &RecentFoldersStore::shared();
    if (!m_services.logAction) {
        m_services.logAction = [](const QString& message) {
            AppLog::action(LogCategory::navigation, message);
        };
    }

    const QUrl start = initialURL.value_or(homeFolderURL());
    for (PanelID panel : allPanelIDs) {
        const TabStatePtr tab = makeTab(start);
        m_panelTabs.insert(panel, {tab});
        m_panelActiveTabID.insert(panel, tab->id());
        watch({tab});
        m_panelColumnOrders.insert(panel, ColumnOrderStorage::load(panel, *m_services.defaults));
        m_panelColumnWidths.insert(panel, ColumnWidthStorage::load(panel, *m_services.defaults));
    }
    m_autosaveSignature = autosaveSignature();
}

NavigationCoordinator::~NavigationCoordinator() = default;

QUrl NavigationCoordinator::homeFolderURL()
{
    return QUrl::fromLocalFile(AppFolders::realHome());
}

TabStatePtr NavigationCoordinator::makeTab(const QUrl& folder, FileListViewMode viewMode,
                                           double iconSize)
{
    QObject* folderModel = m_services.folderModels.makeFolderModel
                               ? m_services.folderModels.makeFolderModel(folder)
                               : nullptr;
    return TabStatePtr(new TabState(QUuid::createUuid(), folder, viewMode, iconSize, folderModel),
                       &QObject::deleteLater);
}

TabStatePtr NavigationCoordinator::makeRemoteTab(RemoteConnection& connection)
{
    if (!m_services.makeRemoteBrowser)
        return {};
    QObject* browser = m_services.makeRemoteBrowser(connection);
    if (!browser)
        return {};
    const TabStatePtr tab = makeTab(homeFolderURL());
    tab->setRemoteBrowser(browser);
    return tab;
}

// --- State ---

void NavigationCoordinator::setActivePanel(PanelID panel)
{
    if (panel == m_activePanel)
        return;
    const PanelID previous = m_activePanel;
    m_activePanel = panel;
    m_services.logAction(QStringLiteral("active panel ") + rawName(previous)
                         + QStringLiteral(" \u2192 ") + rawName(panel));
    emit activePanelChanged();
    refreshAutosaveSignature();
}

void NavigationCoordinator::setPanelTabs(PanelID panel, const TabList& tabs)
{
    m_panelTabs.insert(panel, tabs);
    watch(tabs);
    emit panelTabsChanged(panel);
    refreshAutosaveSignature();
}

void NavigationCoordinator::setPanelActiveTabID(PanelID panel, const std::optional<QUuid>& id)
{
    if (activeTabID(panel) == id)
        return;
    if (id)
        m_panelActiveTabID.insert(panel, *id);
    else
        m_panelActiveTabID.remove(panel);
    emit panelActiveTabIDChanged(panel);
    refreshAutosaveSignature();
}

void NavigationCoordinator::setEffectiveTitleOverride(const std::optional<QString>& title)
{
    if (title == m_titleOverride)
        return;
    m_titleOverride = title;
    emit effectiveTitleOverrideChanged();
}

void NavigationCoordinator::setBookmarkScope(SessionBookmarkScope* scope)
{
    m_bookmarkScope = scope;
}

// --- Queries ---

std::optional<QUuid> NavigationCoordinator::activeTabID(PanelID panel) const
{
    const auto it = m_panelActiveTabID.constFind(panel);
    if (it == m_panelActiveTabID.constEnd())
        return std::nullopt;
    return *it;
}

TabStatePtr NavigationCoordinator::activeTab(std::optional<PanelID> panel) const
{
    const PanelID target = resolve(panel);
    const auto id = activeTabID(target);
    if (!id)
        return {};
    const TabList list = m_panelTabs.value(target);
    const qsizetype index = indexOfTab(list, *id);
    return index < 0 ? TabStatePtr() : list[index];
}

NavigationCoordinator::TabList NavigationCoordinator::tabs(std::optional<PanelID> panel) const
{
    return m_panelTabs.value(resolve(panel));
}

QUrl NavigationCoordinator::activeURL() const
{
    const TabStatePtr tab = activeTab(m_activePanel);
    return tab ? tab->history().current : homeFolderURL();
}

bool NavigationCoordinator::canGoBack(std::optional<PanelID> panel) const
{
    const TabStatePtr tab = activeTab(panel);
    if (!tab)
        return false;
    if (tab->isRemote()) {
        const RemoteTabBrowser* browser = RemoteTabBrowser::of(*tab);
        return browser && browser->canGoBack();
    }
    return !tab->history().back.isEmpty();
}

// --- Navigation ---

void NavigationCoordinator::navigate(const QUrl& folder, std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    m_services.logAction(QStringLiteral("navigate \u2192 '") + lastPathComponent(folder)
                         + QStringLiteral("' panel=") + rawName(target));
    if (const TabStatePtr tab = activeTab(target))
        tab->push(folder);
    m_services.recentFolders->record(folder);
}

void NavigationCoordinator::springOpen(const QUrl& folder, PanelID panel)
{
    m_services.logAction(QStringLiteral("spring \u2192 '") + lastPathComponent(folder)
                         + QStringLiteral("' panel=") + rawName(panel));
    if (const TabStatePtr tab = activeTab(panel))
        tab->push(folder);
}

void NavigationCoordinator::postToRemoteBrowser(const TabStatePtr& tab,
                                                QFuture<void> (RemoteTabBrowser::*action)())
{
    MainThread::post([tab = QPointer<TabState>(tab.data()), action] {
        if (RemoteTabBrowser* browser = tab ? RemoteTabBrowser::of(*tab) : nullptr)
            (browser->*action)();
    });
}

void NavigationCoordinator::goUp(std::optional<PanelID> panel)
{
    const TabStatePtr tab = activeTab(panel);
    if (!tab)
        return;
    if (tab->isRemote()) {
        postToRemoteBrowser(tab, &RemoteTabBrowser::navigateUp);
        return;
    }
    const QUrl current = tab->history().current;
    const QString path = pathOf(current);
    // The history keeps folders standardised: no trailing slash except the root's.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString parentPath = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    if (parentPath == path)
        return;
    const QUrl parent = QUrl::fromLocalFile(parentPath);
    tab->push(parent);
    m_services.recentFolders->record(parent);
}

void NavigationCoordinator::goBack(std::optional<PanelID> panel)
{
    const TabStatePtr tab = activeTab(panel);
    if (!tab)
        return;
    if (tab->isRemote()) {
        postToRemoteBrowser(tab, &RemoteTabBrowser::goBack);
        return;
    }
    tab->goBack();
}

void NavigationCoordinator::goForward(std::optional<PanelID> panel)
{
    // A remote browser keeps no forward stack of its own, so remote tabs use the tab's history.
    if (const TabStatePtr tab = activeTab(panel))
        tab->goForward();
}

// --- Tabs ---

TabStatePtr NavigationCoordinator::newTab(const std::optional<QUrl>& folder,
                                          std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    QUrl start;
    if (folder) {
        start = *folder;
    } else if (const auto configured = configuredNewTabStartURL()) {
        start = *configured;
    } else if (const TabStatePtr active = activeTab(target)) {
        start = active->history().current;
    } else {
        start = homeFolderURL();
    }
    const TabStatePtr tab = makeTab(start);
    TabList list = m_panelTabs.value(target);
    list.append(tab);
    setPanelTabs(target, list);
    setPanelActiveTabID(target, tab->id());
    return tab;
}

std::optional<QUrl> NavigationCoordinator::configuredNewTabStartURL()
{
    const QString path = UserSetting::text(Setting::newTabStartPath, *m_services.defaults);
    if (path.isEmpty())
        return std::nullopt;
    const auto bookmark = m_services.defaults->data(kNewTabStartBookmarkKey);
    if (!bookmark)
        return QUrl::fromLocalFile(path);
    try {
        const auto resolution = ItemReference::resolve(*bookmark, ItemReference::Scope::withAccess);
        if (m_bookmarkScope)
            m_bookmarkScope->startAccess(resolution.url);
        return resolution.url;
    } catch (const AppError&) {
        return QUrl::fromLocalFile(path);
    }
}

void NavigationCoordinator::closeTab(const QUuid& tabID, std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    const auto entry = m_panelTabs.constFind(target);
    if (entry == m_panelTabs.constEnd() || entry->size() < 2)
        return;
    TabList list = *entry;
    const qsizetype index = indexOfTab(list, tabID);
    if (index < 0)
        return;
    const TabStatePtr closed = list[index];
    if (closed->isRemote())
        disconnectRemote(closed);
    closeSearch(*closed);
    list.removeAt(index);
    const bool wasActive = activeTabID(target) == tabID;
    setPanelTabs(target, list);
    if (wasActive)
        setPanelActiveTabID(target, list[std::min(list.size() - 1, index)]->id());
}

void NavigationCoordinator::closeActiveTab(std::optional<PanelID> panel)
{
    if (const auto id = activeTabID(resolve(panel)))
        closeTab(*id, panel);
}

void NavigationCoordinator::closeOtherTabs(const QUuid& keptID, std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    const TabList list = m_panelTabs.value(target);
    const qsizetype keptIndex = indexOfTab(list, keptID);
    if (keptIndex < 0)
        return;
    for (const TabStatePtr& tab : list) {
        if (tab->id() == keptID)
            continue;
        if (tab->isRemote())
            disconnectRemote(tab);
        closeSearch(*tab);
    }
    setPanelTabs(target, {list[keptIndex]});
    setPanelActiveTabID(target, keptID);
}

void NavigationCoordinator::moveTab(const QUuid& tabID, qsizetype destination,
                                    std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    TabList list = m_panelTabs.value(target);
    const qsizetype index = indexOfTab(list, tabID);
    if (index < 0)
        return;
    const TabStatePtr tab = list.takeAt(index);
    list.insert(std::clamp<qsizetype>(destination, 0, list.size()), tab);
    setPanelTabs(target, list);
}

void NavigationCoordinator::nextTab(std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    const TabList list = m_panelTabs.value(target);
    const auto id = activeTabID(target);
    const qsizetype index = id ? indexOfTab(list, *id) : -1;
    if (list.size() < 2 || index < 0)
        return;
    setActiveTab(list[(index + 1) % list.size()]->id(), target);
}

void NavigationCoordinator::previousTab(std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    const TabList list = m_panelTabs.value(target);
    const auto id = activeTabID(target);
    const qsizetype index = id ? indexOfTab(list, *id) : -1;
    if (list.size() < 2 || index < 0)
        return;
    setActiveTab(list[(index - 1 + list.size()) % list.size()]->id(), target);
}

void NavigationCoordinator::setActiveTab(const QUuid& tabID, std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    if (indexOfTab(m_panelTabs.value(target), tabID) >= 0)
        setPanelActiveTabID(target, tabID);
}

void NavigationCoordinator::replaceTabs(const TabList& tabs, const std::optional<QUuid>& activeID,
                                        PanelID panel)
{
    if (tabs.isEmpty())
        return;
    setPanelTabs(panel, tabs);
    const bool known = activeID && indexOfTab(tabs, *activeID) >= 0;
    setPanelActiveTabID(panel, known ? *activeID : tabs.first()->id());
}

void NavigationCoordinator::closeSearch(const TabState& tab) const
{
    if (m_services.folderModels.closeSearch && tab.viewModel())
        m_services.folderModels.closeSearch(tab.viewModel());
}

void NavigationCoordinator::disconnectRemote(const TabStatePtr& tab)
{
    // Held by the application's closer rather than by this object, so the disconnects of the
    // quit sequence still run when the window goes away first.
    RemoteSessionCloser::shared().close(tab);
}

// --- Remote tabs of workspaces left ---

void NavigationCoordinator::stashRemoteTabs(const QUuid& workspaceID)
{
    if (const auto previous = m_stashedRemoteTabs.constFind(workspaceID);
        previous != m_stashedRemoteTabs.constEnd()) {
        QSet<QUuid> inPanels;
        for (const TabList& list : std::as_const(m_panelTabs)) {
            for (const TabStatePtr& tab : list)
                inPanels.insert(tab->id());
        }
        for (const PanelRemoteStash& stash : *previous) {
            for (const StashedRemoteTab& record : stash.remotes) {
                if (!inPanels.contains(record.tab->id()) && record.tab->isRemote())
                    disconnectRemote(record.tab);
            }
        }
    }

    WorkspaceStash stash;
    for (PanelID panel : allPanelIDs) {
        const TabList list = m_panelTabs.value(panel);
        const auto active = activeTabID(panel);
        PanelRemoteStash entry;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i]->isRemote())
                entry.remotes.append({i, active == list[i]->id(), list[i]});
        }
        if (entry.remotes.isEmpty())
            continue;
        entry.wasRemoteOnly = entry.remotes.size() == list.size();
        stash.insert(panel, entry);
    }
    if (stash.isEmpty())
        m_stashedRemoteTabs.remove(workspaceID);
    else
        m_stashedRemoteTabs.insert(workspaceID, stash);
}

void NavigationCoordinator::reattachRemoteTabs(const QUuid& workspaceID)
{
    const auto found = m_stashedRemoteTabs.constFind(workspaceID);
    if (found == m_stashedRemoteTabs.constEnd())
        return;
    const WorkspaceStash stash = *found;
    m_stashedRemoteTabs.remove(workspaceID);

    for (auto it = stash.begin(); it != stash.end(); ++it) {
        const PanelID panel = it.key();
        TabList list = m_panelTabs.value(panel);
        if (it->wasRemoteOnly)
            list.removeIf([](const TabStatePtr& tab) { return !tab->isRemote(); });

        QList<StashedRemoteTab> records = it->remotes;
        std::stable_sort(records.begin(), records.end(),
                         [](const auto& a, const auto& b) { return a.index < b.index; });
        std::optional<QUuid> candidate;
        for (const StashedRemoteTab& record : std::as_const(records)) {
            if (indexOfTab(list, record.tab->id()) >= 0)
                continue;
            qsizetype position = -1;
            if (const RemoteTabBrowser* stashed = RemoteTabBrowser::of(*record.tab)) {
                for (qsizetype i = 0; i < list.size(); ++i) {
                    const RemoteTabBrowser* fresh = RemoteTabBrowser::of(*list[i]);
                    if (fresh && fresh->connectionID() == stashed->connectionID()) {
                        position = i;
                        break;
                    }
                }
            }
            if (position >= 0)
                list[position] = record.tab; // the fresh tab never connected; it is just dropped
            else
                list.insert(std::min(record.index, list.size()), record.tab);
            if (record.wasActive)
                candidate = record.tab->id();
        }

        setPanelTabs(panel, list);
        if (candidate) {
            setPanelActiveTabID(panel, candidate);
        } else {
            const auto current = activeTabID(panel);
            if (!current || indexOfTab(list, *current) < 0)
                setPanelActiveTabID(panel, list.first()->id());
        }
    }
}

void NavigationCoordinator::discardStashedRemotes(const QUuid& workspaceID)
{
    const auto found = m_stashedRemoteTabs.constFind(workspaceID);
    if (found == m_stashedRemoteTabs.constEnd())
        return;
    for (const PanelRemoteStash& stash : *found) {
        for (const StashedRemoteTab& record : stash.remotes) {
            if (record.tab->isRemote())
                disconnectRemote(record.tab);
        }
    }
    m_stashedRemoteTabs.remove(workspaceID);
}

void NavigationCoordinator::disconnectAllStashedRemotes()
{
    for (const WorkspaceStash& workspace : std::as_const(m_stashedRemoteTabs)) {
        for (const PanelRemoteStash& stash : workspace) {
            for (const StashedRemoteTab& record : stash.remotes) {
                if (record.tab->isRemote())
                    disconnectRemote(record.tab);
            }
        }
    }
    m_stashedRemoteTabs.clear();
}

void NavigationCoordinator::disconnectAllLiveRemotes()
{
    for (PanelID panel : allPanelIDs) {
        for (const TabStatePtr& tab : m_panelTabs.value(panel)) {
            if (tab->isRemote())
                disconnectRemote(tab);
        }
    }
}

// --- List-column layout ---

QList<FileListColumn> NavigationCoordinator::columnOrder(PanelID panel) const
{
    const auto it = m_panelColumnOrders.constFind(panel);
    return it != m_panelColumnOrders.constEnd()
               ? *it
               : ColumnOrderStorage::load(panel, *m_services.defaults);
}

ColumnWidths NavigationCoordinator::columnWidths(PanelID panel) const
{
    const auto it = m_panelColumnWidths.constFind(panel);
    return it != m_panelColumnWidths.constEnd()
               ? *it
               : ColumnWidthStorage::load(panel, *m_services.defaults);
}

void NavigationCoordinator::setColumnOrder(const QList<FileListColumn>& order,
                                           std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    if (order == columnOrder(target))
        return;
    m_panelColumnOrders.insert(target, order);
    emit columnOrderChanged(target);
    ColumnOrderStorage::save(order, target, *m_services.defaults);
}

void NavigationCoordinator::setColumnWidths(const ColumnWidths& widths,
                                            std::optional<PanelID> panel)
{
    const PanelID target = resolve(panel);
    if (widths == columnWidths(target))
        return;
    m_panelColumnWidths.insert(target, widths);
    emit columnWidthsChanged(target);
    ColumnWidthStorage::save(widths, target, *m_services.defaults);
}

// --- Autosave signature ---

QString NavigationCoordinator::autosaveSignature() const
{
    QStringList parts;
    for (PanelID panel : allPanelIDs) {
        const auto id = activeTabID(panel);
        const TabStatePtr tab = activeTab(panel);
        const QString dash = QStringLiteral("-");
        parts.append(QStringList{
            rawName(panel),
            QString::number(m_panelTabs.value(panel).size()),
            id ? id->toString(QUuid::WithoutBraces).toUpper() : dash,
            tab ? pathOf(tab->history().current) : dash,
            tab ? rawName(tab->viewMode()) : dash,
            QString::number(tab ? truncatedIconSize(tab->iconSize()) : -1),
        }
                         .join(u':'));
    }
    return rawName(m_activePanel) + u'#' + parts.join(u'|');
}

void NavigationCoordinator::watch(const TabList& tabs)
{
    for (const TabStatePtr& tab : tabs) {
        TabState* raw = tab.data();
        connect(raw, &TabState::historyChanged, this,
                &NavigationCoordinator::refreshAutosaveSignature, Qt::UniqueConnection);
        connect(raw, &TabState::viewModeChanged, this,
                &NavigationCoordinator::refreshAutosaveSignature, Qt::UniqueConnection);
        connect(raw, &TabState::iconSizeChanged, this,
                &NavigationCoordinator::refreshAutosaveSignature, Qt::UniqueConnection);
    }
}

void NavigationCoordinator::refreshAutosaveSignature()
{
    QString signature = autosaveSignature();
    if (signature == m_autosaveSignature)
        return;
    m_autosaveSignature = std::move(signature);
    emit autosaveSignatureChanged(m_autosaveSignature);
}
