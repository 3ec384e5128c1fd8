/*
 * Keeps the workspace list and the live sessions in memory and mirrors each to its own file.
 * Changes to the list are made in memory first, announced by signal, and then queued for writing
 * by `persist`; sessions go through `persistSessions` in the same way. Both copy the state on the
 * calling thread and write it on one serial queue, so writes happen in the order of the calls and
 * later changes cannot alter a queued one. A failed write is logged and leaves the state in memory
 * as it is. List position and `sortOrder` are kept equal by `normalizeSortOrders`, which `persist`
 * relies on when it sorts.
 */
#include "Common/Utilities/WorkspaceStore.h"

#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/WorkspaceFile.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

std::unique_ptr<WorkspaceStore> WorkspaceStore::bootstrap(const QString& filePath)
{
    const QString path = filePath.isEmpty() ? WorkspaceFile::defaultFilePath() : filePath;
    std::optional<WorkspacesFile> file = WorkspaceFile::read(path);
    // A file that was read but lists no workspace is treated like a missing one, so the store
    // starts with at least one workspace, and that one is active.
    if (!file || file->workspaces.isEmpty()) {
        const WorkspaceSnapshot fresh = makeDefault();
        file = WorkspacesFile{1, QDateTime::currentDateTimeUtc(), fresh.id, {fresh}};
    }
    auto store = std::make_unique<WorkspaceStore>(*file, path);
    if (const std::optional<WorkspacesFile> sessions = WorkspaceFile::read(
            store->sessionsFilePath(), QStringLiteral("state.damaged.workspace_tabs %@"))) {
        // This runs after the store is built because `indexOf` needs its list. If two sessions
        // carry the same id, the later one replaces the earlier.
        for (const WorkspaceSnapshot& session : sessions->workspaces) {
            if (store->indexOf(session.id) >= 0)
                store->m_sessions.insert(session.id, session);
        }
    }
    // Only the workspace file is written here; sessions dropped above stay in their own file until
    // `persistSessions` next runs.
    store->persist();
    return store;
}

WorkspaceSnapshot WorkspaceStore::makeDefault()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    WorkspaceSnapshot snapshot;
    snapshot.id = QUuid::createUuid();
    snapshot.isDefault = true;
    snapshot.sortOrder = 0;
    snapshot.createdAt = now;
    snapshot.updatedAt = now;
    const std::optional<QVariant> mode =
        UserDefaults::standard().object(Setting::startupPaneMode.key);
    // The text is taken over without checking that it names a mode;
    // `WorkspaceSessionBridge::restore` falls back to single for an unknown one. `panels` is left
    // empty, which restores as one home tab per panel.
    snapshot.paneModeRaw =
        mode && mode->typeId() == QMetaType::QString ? mode->toString() : QStringLiteral("single");
    snapshot.activePanelRaw = QStringLiteral("left");
    snapshot.layout = WorkspaceSessionBridge::currentLayout();
    return snapshot;
}

WorkspaceStore::WorkspaceStore(const WorkspacesFile& file, const QString& filePath, QObject* parent)
    : QObject(parent)
    , m_workspaces(file.workspaces)
    , m_activeWorkspaceID(file.activeWorkspaceID)
    , m_filePath(filePath)
{
    // Sorting must come before `enforceInvariants`, which renumbers by position and would
    // otherwise replace the saved order with the order in the file. Saved orders 5, 2, 2 become
    // the two 2s in file order, then the 5, numbered 0, 1, 2.
    std::stable_sort(m_workspaces.begin(), m_workspaces.end(),
                     [](const WorkspaceSnapshot& a, const WorkspaceSnapshot& b) {
                         return a.sortOrder < b.sortOrder;
                     });
    enforceInvariants();
}

WorkspaceStore::~WorkspaceStore()
{
    // Waits for queued writes to run, so that changes made just before quitting are not lost.
    m_persistQueue.drain();
}

// Neither checks that `id` names a workspace nor writes the file; `switchTo` does both.
void WorkspaceStore::setActiveWorkspaceID(const QUuid& id)
{
    if (id == m_activeWorkspaceID)
        return;
    m_activeWorkspaceID = id;
    emit activeWorkspaceIDChanged();
}

WorkspaceSnapshot WorkspaceStore::defaultWorkspace() const
{
    for (const WorkspaceSnapshot& workspace : m_workspaces) {
        if (workspace.isDefault)
            return workspace;
    }
    // For an empty list this makes a new record with a new id on every call and does not add it to
    // the store.
    return m_workspaces.isEmpty() ? makeDefault() : m_workspaces.first();
}

WorkspaceSnapshot WorkspaceStore::effectiveSnapshot(const QUuid& id) const
{
    // A session comes back exactly as it was captured; `persistSessions` sets the id only in the
    // copy it writes.
    if (auto session = m_sessions.constFind(id); session != m_sessions.cend())
        return *session;
    if (const qsizetype index = indexOf(id); index >= 0)
        return m_workspaces.at(index);
    if (const qsizetype index = indexOf(m_activeWorkspaceID); index >= 0)
        return m_workspaces.at(index);
    return defaultWorkspace();
}

// Reads the saved record alone, ignoring any live session, and gives nothing for an unknown id
// instead of falling back as `effectiveSnapshot` does.
std::optional<WorkspaceSnapshot> WorkspaceStore::startupSnapshot(const QUuid& id) const
{
    const qsizetype index = indexOf(id);
    return index >= 0 ? std::optional(m_workspaces.at(index)) : std::nullopt;
}

// Overwrites the saved start-up configuration of the active workspace, whereas
// `updateActiveSession` leaves it untouched and replaces only the live session.
void WorkspaceStore::updateActive(const WorkspaceSnapshot& snapshot)
{
    const qsizetype index = indexOf(m_activeWorkspaceID);
    if (index < 0)
        return;
    copyContent(index, snapshot);
    persist();
}

void WorkspaceStore::updateActiveSession(const WorkspaceSnapshot& snapshot)
{
    m_sessions.insert(m_activeWorkspaceID, snapshot);
    persistSessions();
}

void WorkspaceStore::switchTo(const QUuid& target, const WorkspaceSnapshot& capturing)
{
    // The captured state must be filed before the active id changes, or it would be stored under
    // the workspace being opened. With an unknown target the session is still kept and the active
    // workspace stays the same.
    m_sessions.insert(m_activeWorkspaceID, capturing);
    if (indexOf(target) >= 0)
        setActiveWorkspaceID(target);
    enforceInvariants();
    persist();
    persistSessions();
}

QUuid WorkspaceStore::addWorkspace(const QString& name, const WorkspaceSnapshot& snapshot)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    WorkspaceSnapshot workspace = snapshot;
    workspace.id = QUuid::createUuid();
    workspace.name = name;
    workspace.isDefault = false;
    // Starting at -1 gives the first workspace order 0; with existing orders 0, 1 and 2 the new
    // one gets 3 and so stays last.
    qint64 highest = -1;
    for (const WorkspaceSnapshot& existing : m_workspaces)
        highest = std::max(highest, existing.sortOrder);
    workspace.sortOrder = highest + 1;
    workspace.createdAt = now;
    workspace.updatedAt = now;
    m_workspaces.append(workspace);
    enforceInvariants();
    emit workspacesChanged();
    persist();
    return workspace.id;
}

// An existing live session is kept, so `effectiveSnapshot` goes on returning that session until it
// is discarded.
void WorkspaceStore::saveStartupConfig(const QUuid& id, const WorkspaceSnapshot& snapshot)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    copyContent(index, snapshot);
    persist();
}

void WorkspaceStore::rename(const QUuid& id, const QString& name)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_workspaces.at(index).isDefault)
        return;
    WorkspaceSnapshot& workspace = m_workspaces[index];
    workspace.name = name;
    workspace.updatedAt = QDateTime::currentDateTimeUtc();
    emit workspacesChanged();
    persist();
}

void WorkspaceStore::remove(const QUuid& id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_workspaces.at(index).isDefault)
        return;
    m_workspaces.removeAt(index);
    m_sessions.remove(id);
    // The record is already gone at this point, so the new active workspace is chosen from those
    // that remain. The default one is among them, because it was refused above.
    if (id == m_activeWorkspaceID)
        setActiveWorkspaceID(defaultWorkspace().id);
    enforceInvariants();
    emit workspacesChanged();
    persist();
    persistSessions();
}

void WorkspaceStore::move(const QUuid& id, qsizetype position)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return;
    const WorkspaceSnapshot workspace = m_workspaces.takeAt(index);
    // `position` counts in the list without the moved workspace. Moving A in A, B, C to 1 gives B,
    // A, C; a position of 99 is clamped to 2, the end.
    m_workspaces.insert(std::clamp<qsizetype>(position, 0, m_workspaces.size()), workspace);
    // Without renumbering, the sort in `persist` would write the workspaces in their old order.
    normalizeSortOrders();
    emit workspacesChanged();
    persist();
}

void WorkspaceStore::discardSession(const QUuid& id)
{
    if (m_sessions.remove(id))
        persistSessions();
}

QString WorkspaceStore::sessionsFilePath() const
{
    return QFileInfo(m_filePath).dir().filePath(QStringLiteral("workspace-sessions.json"));
}

void WorkspaceStore::waitForWrites()
{
    m_persistQueue.drain();
}

qsizetype WorkspaceStore::indexOf(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_workspaces.size(); ++i) {
        if (m_workspaces.at(i).id == id)
            return i;
    }
    return -1;
}

// Copies only the window content, so a snapshot taken from another workspace cannot change this
// one's id, name, default flag or place. `index` must be valid, and the caller has to call
// `persist` afterwards.
void WorkspaceStore::copyContent(qsizetype index, const WorkspaceSnapshot& snapshot)
{
    WorkspaceSnapshot& workspace = m_workspaces[index];
    workspace.paneModeRaw = snapshot.paneModeRaw;
    workspace.activePanelRaw = snapshot.activePanelRaw;
    workspace.layout = snapshot.layout;
    workspace.panels = snapshot.panels;
    workspace.updatedAt = QDateTime::currentDateTimeUtc();
    emit workspacesChanged();
}

// Repairs the list in a fixed order: first exactly one default, then an active id that exists,
// which falls back on that default, and last the sort orders. Of several defaults the first in the
// list keeps the flag. An empty list is left empty, with its active id unchanged.
void WorkspaceStore::enforceInvariants()
{
    if (!m_workspaces.isEmpty()) {
        bool seenDefault = false;
        for (WorkspaceSnapshot& workspace : m_workspaces) {
            if (workspace.isDefault && seenDefault)
                workspace.isDefault = false;
            seenDefault = seenDefault || workspace.isDefault;
        }
        if (!seenDefault) {
            // On a tie `min_element` returns the first: for orders 3, 1, 1 the second workspace
            // becomes the default.
            auto lowest =
                std::min_element(m_workspaces.begin(), m_workspaces.end(),
                                 [](const WorkspaceSnapshot& a, const WorkspaceSnapshot& b) {
                                     return a.sortOrder < b.sortOrder;
                                 });
            lowest->isDefault = true;
        }
        if (indexOf(m_activeWorkspaceID) < 0) {
            auto isDefault = [](const WorkspaceSnapshot& w) { return w.isDefault; };
            auto found = std::find_if(m_workspaces.cbegin(), m_workspaces.cend(), isDefault);
            setActiveWorkspaceID(found != m_workspaces.cend() ? found->id
                                                              : m_workspaces.first().id);
        }
    }
    normalizeSortOrders();
}

void WorkspaceStore::normalizeSortOrders()
{
    for (qsizetype i = 0; i < m_workspaces.size(); ++i)
        m_workspaces[i].sortOrder = i;
}

void WorkspaceStore::persistSessions()
{
    emit liveSessionsChanged();
    // The same record form as the workspace file, one record per visited workspace.
    WorkspacesFile file{1, QDateTime::currentDateTimeUtc(), m_activeWorkspaceID, {}};
    // Walking the workspaces rather than the sessions leaves out sessions whose workspace is gone
    // and gives the file a steady order, which a hash would not.
    for (const WorkspaceSnapshot& workspace : std::as_const(m_workspaces)) {
        if (const auto session = m_sessions.constFind(workspace.id); session != m_sessions.cend()) {
            // Filed under the workspace it belongs to, whatever record it was captured from.
            WorkspaceSnapshot kept = *session;
            kept.id = workspace.id;
            file.workspaces << kept;
        }
    }
    m_persistQueue.async([file = std::move(file), path = sessionsFilePath()] {
        // The error is caught inside the task because it runs on the queue, after the caller has
        // moved on.
        try {
            WorkspaceFile::write(file, path);
        } catch (const AppError& error) {
            AppLog::error(LogCategory::general,
                          QStringLiteral("persist sessions failed: ") + error.description());
        }
    });
}

void WorkspaceStore::persist()
{
    WorkspacesFile file{1, QDateTime::currentDateTimeUtc(), m_activeWorkspaceID, m_workspaces};
    std::stable_sort(file.workspaces.begin(), file.workspaces.end(),
                     [](const WorkspaceSnapshot& a, const WorkspaceSnapshot& b) {
                         return a.sortOrder < b.sortOrder;
                     });
    m_persistQueue.async([file = std::move(file), path = m_filePath] {
        try {
            WorkspaceFile::write(file, path);
        } catch (const AppError& error) {
            AppLog::error(LogCategory::general,
                          QStringLiteral("persist failed: ") + error.description());
        }
    });
}
