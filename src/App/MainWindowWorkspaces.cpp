#include "App/MainWindowWorkspaces.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Workspaces/Views/WorkspaceManagerSheet.h"
#include "Features/Workspaces/Views/WorkspaceNamePrompt.h"
#include "Infrastructure/Persistence/ModelContext.h"

namespace {

std::optional<QUuid> workspaceID(const Notification& notification)
{
    if (notification.object.typeId() != QMetaType::QUuid)
        return std::nullopt;
    return notification.object.toUuid();
}

} // namespace

MainWindowWorkspaces::MainWindowWorkspaces(Context context, std::chrono::milliseconds mirrorDelay)
    : QObject(&context.window)
    , m_context(context)
{
    m_mirror.setSingleShot(true);
    m_mirror.setInterval(mirrorDelay);
    connect(&m_mirror, &QTimer::timeout, this,
            [this] { m_context.store.updateActiveSession(capture()); });
    observe();
}

void MainWindowWorkspaces::observe()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::tessaplumeWorkspaceSwitchTo, this,
                       [this](const Notification& n) {
                           if (const auto id = workspaceID(n))
                               switchWorkspace(*id);
                       });
    center.addObserver(NotificationName::tessaplumeWorkspaceCreate, this,
                       [this](const Notification&) { promptCreate(); });
    center.addObserver(NotificationName::tessaplumeWorkspaceRename, this,
                       [this](const Notification& n) {
                           if (const auto id = workspaceID(n))
                               promptRename(*id);
                       });
    center.addObserver(NotificationName::tessaplumeWorkspaceDelete, this,
                       [this](const Notification& n) {
                           if (const auto id = workspaceID(n))
                               deleteWorkspace(*id);
                       });
    center.addObserver(NotificationName::tessaplumeWorkspaceLoadStartupConfig, this,
                       [this](const Notification& n) {
                           if (const auto id = workspaceID(n))
                               loadStartupConfig(*id);
                       });
    center.addObserver(NotificationName::tessaplumeWorkspaceSaveStartupConfig, this,
                       [this](const Notification& n) {
                           if (const auto id = workspaceID(n))
                               saveStartupConfig(*id);
                       });
    center.addObserver(NotificationName::tessaplumeWorkspaceManage, this,
                       [this](const Notification&) { showManager(); });
}

WorkspaceSnapshot MainWindowWorkspaces::activeRecord() const
{
    const WorkspaceStore& store = m_context.store;
    return store.startupSnapshot(store.activeWorkspaceID()).value_or(store.defaultWorkspace());
}

WorkspaceSnapshot MainWindowWorkspaces::capture() const
{
    return WorkspaceSessionBridge::capture(m_context.coordinator, m_context.window.paneMode(),
                                           activeRecord(), m_context.defaults);
}

void MainWindowWorkspaces::beginSwitch()
{
    m_mirror.stop();
    m_switching = true;
    QTimer::singleShot(0, this, [this] { m_switching = false; });
}

void MainWindowWorkspaces::show(const WorkspaceSnapshot& snapshot)
{
    m_context.window.setPaneMode(
        WorkspaceSessionBridge::restore(snapshot, m_context.coordinator, m_context.scope,
                                        m_context.modelContext, m_context.defaults));
}

void MainWindowWorkspaces::switchWorkspace(const QUuid& id)
{
    WorkspaceStore& store = m_context.store;
    if (id == store.activeWorkspaceID() || !store.startupSnapshot(id))
        return;
    beginSwitch();
    m_context.coordinator.stashRemoteTabs(store.activeWorkspaceID());
    store.switchTo(id, capture());
    show(store.effectiveSnapshot(id));
    m_context.coordinator.reattachRemoteTabs(id);
}

void MainWindowWorkspaces::createWorkspace(const QString& name)
{
    const WorkspaceSnapshot live = capture();
    m_context.store.updateActiveSession(live);
    switchWorkspace(m_context.store.addWorkspace(name, live));
}

void MainWindowWorkspaces::deleteWorkspace(const QUuid& id)
{
    WorkspaceStore& store = m_context.store;
    const std::optional<WorkspaceSnapshot> record = store.startupSnapshot(id);
    if (!record || record->isDefault)
        return;
    removeDeckGroups(id);
    const QUuid wasActive = store.activeWorkspaceID();
    m_context.coordinator.discardStashedRemotes(id);
    store.remove(id);
    store.discardSession(id);
    if (store.activeWorkspaceID() == wasActive)
        return;
    beginSwitch();
    show(store.effectiveSnapshot(store.activeWorkspaceID()));
    m_context.coordinator.reattachRemoteTabs(store.activeWorkspaceID());
}

void MainWindowWorkspaces::removeDeckGroups(const QUuid& id)
{
    QList<BookmarkFolder*> groups;
    try {
        groups = m_context.modelContext.fetch<BookmarkFolder>(
            [&](const BookmarkFolder& folder) { return folder.workspaceID() == id; });
    } catch (const AppError&) {
        return;
    }
    if (groups.isEmpty())
        return;
    for (BookmarkFolder* group : groups)
        m_context.modelContext.remove(group);
    try {
        m_context.modelContext.save();
    } catch (const AppError&) {
    }
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeBookmarksDidChange);
}

void MainWindowWorkspaces::loadStartupConfig(const QUuid& id)
{
    WorkspaceStore& store = m_context.store;
    store.discardSession(id);
    if (id != store.activeWorkspaceID())
        return;
    const std::optional<WorkspaceSnapshot> saved = store.startupSnapshot(id);
    if (!saved)
        return;
    beginSwitch();
    m_context.coordinator.stashRemoteTabs(id);
    show(*saved);
    m_context.coordinator.reattachRemoteTabs(id);
}

void MainWindowWorkspaces::saveStartupConfig(const QUuid& id)
{
    WorkspaceStore& store = m_context.store;
    store.saveStartupConfig(id, id == store.activeWorkspaceID() ? capture()
                                                                : store.effectiveSnapshot(id));
}

void MainWindowWorkspaces::renameWorkspace(const QUuid& id, const QString& name)
{
    if (!name.isEmpty())
        m_context.store.rename(id, name);
}

void MainWindowWorkspaces::scheduleMirror()
{
    if (!m_switching)
        m_mirror.start();
}

QString MainWindowWorkspaces::uniqueDefaultName(const QStringList& existing)
{
    const QString base = L10n::text("workspace.new.default_name");
    if (!existing.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!existing.contains(candidate))
            return candidate;
    }
}

void MainWindowWorkspaces::promptCreate()
{
    if (m_manager)
        m_manager->close();
    QStringList names;
    for (const WorkspaceSnapshot& workspace : m_context.store.workspaces())
        names.append(workspace.displayName());
    const QString suggestion = uniqueDefaultName(names);
    QTimer::singleShot(0, this, [this, suggestion] {
        const std::optional<QString> name = WorkspaceNamePrompt::run(
            L10n::text("workspace.create.title"), L10n::text("workspace.create.message"),
            L10n::text("workspace.create.confirm"), suggestion, &m_context.window);
        if (name)
            createWorkspace(*name);
    });
}

void MainWindowWorkspaces::promptRename(const QUuid& id)
{
    const std::optional<WorkspaceSnapshot> record = m_context.store.startupSnapshot(id);
    if (!record || record->isDefault)
        return;
    if (m_manager)
        m_manager->close();
    QTimer::singleShot(0, this, [this, id, initial = record->name] {
        const std::optional<QString> name = WorkspaceNamePrompt::run(
            L10n::text("workspace.rename.title"), L10n::text("workspace.rename.message"),
            L10n::text("workspace.rename.confirm"), initial, &m_context.window);
        if (name)
            renameWorkspace(id, *name);
    });
}

void MainWindowWorkspaces::showManager()
{
    if (m_manager) {
        m_manager->raise();
        return;
    }
    m_manager = new WorkspaceManagerSheet(m_context.store, &m_context.window);
    m_manager->setAttribute(Qt::WA_DeleteOnClose);
    m_manager->open();
}
