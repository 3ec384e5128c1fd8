#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <optional>

class MainWindow;
class ModelContext;
class NavigationCoordinator;
class SessionBookmarkScope;
class UserDefaults;
class WorkspaceManagerSheet;
class WorkspaceSnapshot;
class WorkspaceStore;

// The main window's side of workspaces: it answers the workspace notifications (switch, create,
// rename, delete, manage, load and save the start-up configuration) with the name prompts, the
// manager sheet and the moves of the window's tabs in and out of the store, and mirrors the live
// window into the active workspace 0.25 s after its last change. Main thread.
class MainWindowWorkspaces : public QObject {
    Q_OBJECT
public:
    struct Context {
        MainWindow& window;
        NavigationCoordinator& coordinator;
        WorkspaceStore& store;
        SessionBookmarkScope& scope;
        ModelContext& modelContext;
        UserDefaults& defaults;
    };

    explicit MainWindowWorkspaces(
        Context context, std::chrono::milliseconds mirrorDelay = std::chrono::milliseconds(250));

    void switchWorkspace(const QUuid& id);
    void createWorkspace(const QString& name);
    // Acts only on an existing workspace that is not the default one.
    void deleteWorkspace(const QUuid& id);
    void loadStartupConfig(const QUuid& id);
    void saveStartupConfig(const QUuid& id);
    void renameWorkspace(const QUuid& id, const QString& name);

    void scheduleMirror();
    void cancelMirror() { m_mirror.stop(); }
    bool isSwitching() const { return m_switching; }
    // The window shows a workspace: no mirror is scheduled until the next turn.
    void beginSwitch();

    // "New Workspace", else "New Workspace 2", "New Workspace 3" ... whichever `existing` lacks.
    static QString uniqueDefaultName(const QStringList& existing);

private:
    void observe();
    WorkspaceSnapshot activeRecord() const;
    WorkspaceSnapshot capture() const;
    void show(const WorkspaceSnapshot& snapshot);
    void promptCreate();
    void promptRename(const QUuid& id);
    void showManager();
    void removeDeckGroups(const QUuid& id);

    Context m_context;
    QTimer m_mirror;
    bool m_switching = false;
    QPointer<WorkspaceManagerSheet> m_manager;
};
