/*
 * Moves tabs between the navigation coordinator and the stored session. Restoring turns the
 * records of a panel into tabs and replaces the panel's list in one call; saving walks the same
 * panels the other way and stores them together. Once startAutosave has connected the
 * coordinator's signal, a change restarts one timer, and its timeout runs saveSession. As that
 * signal may fire for tabs being restored too, whoever calls startAutosave decides whether the
 * restore itself leads to a save.
 */
#include "Common/Utilities/TabSessionController.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Domain/Models/TabSession.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/ItemReference.h"

TabSessionController::TabSessionController(ModelContext& context,
                                           NavigationCoordinator& coordinator,
                                           SessionBookmarkScope* scope, Options options,
                                           QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_coordinator(coordinator)
    , m_scope(scope)
    , m_options(std::move(options))
{
    // Filled in here so that saveSession can call it without a check: calling an empty
    // std::function throws, and there it would throw out of the error handler.
    if (!m_options.logError) {
        m_options.logError = [](const QString& message) {
            AppLog::error(LogCategory::general, message);
        };
    }
    m_autosaveTimer.setSingleShot(true);
    m_autosaveTimer.setInterval(m_options.autosaveDelay);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &TabSessionController::saveSession);
}

void TabSessionController::restoreSession()
{
    const auto panels = SessionRepository(m_context).load();
    for (PanelID panel : allPanelIDs) {
        const QList<TabSession*> records = panels.value(panel).tabs;
        // Skipping the panel keeps the tabs it has now; replaceTabs with an empty list would be
        // asked to take them away.
        if (records.isEmpty())
            continue;
        NavigationCoordinator::TabList tabs;
        std::optional<QUuid> activeID;
        for (const TabSession* record : records) {
            // The stored path is the fallback. A bookmark that resolves overrides it, so a folder
            // that was moved can still be found.
            QUrl folder = QUrl::fromLocalFile(record->urlPath());
            if (const auto bookmark = record->bookmarkData()) {
                if (const auto resolved =
                        ItemReference::resolvePreferringScope(*bookmark)) {
                    folder = *resolved;
                    if (m_scope && !SystemFolderURLs::isWithinHomeScope(folder))
                        m_scope->startAccess(folder);
                }
            }
            const TabStatePtr tab = m_coordinator.makeTab(
                folder, fileListViewModeFromRawOrList(record->viewModeRaw()), record->iconSize());
            tabs.append(tab);
            // Tabs are made anew with their own ids, so the active one is noted by its new id.
            // With no active record, activeID stays empty and replaceTabs gets no choice.
            if (record->isActive())
                activeID = tab->id();
        }
        m_coordinator.replaceTabs(tabs, activeID, panel);
    }
}

void TabSessionController::saveSession()
{
    QHash<PanelID, QList<SessionRepository::Entry>> entries;
    for (PanelID panel : allPanelIDs) {
        const auto active = m_coordinator.panelActiveTabIDs().constFind(panel);
        // A panel without an entry gives no id, and then none of its tabs is stored as active. The
        // same happens when the active tab is remote, since it is left out below.
        const std::optional<QUuid> activeID = active == m_coordinator.panelActiveTabIDs().constEnd()
                                                  ? std::nullopt
                                                  : std::optional(*active);
        QList<SessionRepository::Entry> list;
        for (const TabStatePtr& tab : m_coordinator.panelTabs().value(panel)) {
            if (!tab->isRemote())
                list.append(makeEntry(*tab, activeID));
        }
        entries.insert(panel, list);
    }
    try {
        SessionRepository(m_context).replaceAll(entries);
    } catch (const AppError& error) {
        m_options.logError(QStringLiteral("saveSession failed: ") + error.description());
    }
}

SessionRepository::Entry TabSessionController::makeEntry(const TabState& tab,
                                                         const std::optional<QUuid>& activeID)
{
    const QUrl url = tab.history().current;
    // Folders inside the home scope are stored by path alone; a bookmark is created just for those
    // outside it.
    return {
        url,
        SystemFolderURLs::isWithinHomeScope(url)
            ? std::nullopt
            : ItemReference::createPreferringScope(url),
        tab.viewMode(),
        tab.iconSize(),
        activeID == tab.id(),
    };
}

void TabSessionController::scheduleAutosave()
{
    // Starting a running QTimer restarts its interval, which is what merges a burst of changes
    // into one save.
    m_autosaveTimer.start();
}

void TabSessionController::cancelPendingAutosave()
{
    m_autosaveTimer.stop();
}

void TabSessionController::startAutosave()
{
    // A second connection would run onSignatureChanged twice for one change, so repeated calls do
    // nothing.
    if (m_signatureConnection)
        return;
    m_signatureConnection =
        connect(&m_coordinator, &NavigationCoordinator::autosaveSignatureChanged, this,
                &TabSessionController::onSignatureChanged);
}

void TabSessionController::onSignatureChanged()
{
    // The session is saved even while a workspace is being applied; the switch holds back the
    // mirror alone, which would otherwise copy half-applied tabs into a workspace.
    scheduleAutosave();
    if (m_options.scheduleMirror
        && !(m_options.isSwitchingWorkspace && m_options.isSwitchingWorkspace()))
        m_options.scheduleMirror();
}
