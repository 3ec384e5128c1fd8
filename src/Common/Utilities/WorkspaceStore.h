#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"
#include "Domain/Models/WorkspacesFile.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>

// The user's workspaces: their saved records (the start-up configurations the user saved, written
// to "workspaces.json" after every change) and the live session last captured for each visited
// workspace, kept beside them in "workspace-sessions.json" so that a workspace reopens as it was
// left while its start-up configuration stays what the user saved. Exactly one workspace is the
// default one: it cannot be renamed or removed. Main thread; both files are written on the queue
// "co.quenby.Tessaplume.workspaces", in order.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<WorkspaceSnapshot> workspaces READ workspaces NOTIFY workspacesChanged)
    Q_PROPERTY(QUuid activeWorkspaceID READ activeWorkspaceID WRITE setActiveWorkspaceID NOTIFY
                   activeWorkspaceIDChanged)
public:
    // Reads the file at `filePath` (the default location when empty) and the live sessions
    // beside it. A missing, unusable or empty file gives one new default workspace; the file is
    // written once in every case. Live sessions of workspaces that no longer exist are dropped.
    static std::unique_ptr<WorkspaceStore> bootstrap(const QString& filePath = {});
    // A fresh default workspace, not added to any store.
    static WorkspaceSnapshot makeDefault();

    WorkspaceStore(const WorkspacesFile& file, const QString& filePath, QObject* parent = nullptr);
    ~WorkspaceStore() override;

    const QList<WorkspaceSnapshot>& workspaces() const { return m_workspaces; }
    QUuid activeWorkspaceID() const { return m_activeWorkspaceID; }
    void setActiveWorkspaceID(const QUuid& id);
    const QString& filePath() const { return m_filePath; }

    WorkspaceSnapshot defaultWorkspace() const;
    // The live session, else the saved record, else the active workspace's, else the default.
    WorkspaceSnapshot effectiveSnapshot(const QUuid& id) const;
    std::optional<WorkspaceSnapshot> startupSnapshot(const QUuid& id) const;
    bool hasSession(const QUuid& id) const { return m_sessions.contains(id); }

    void updateActive(const WorkspaceSnapshot& snapshot);
    void updateActiveSession(const WorkspaceSnapshot& snapshot);
    void switchTo(const QUuid& target, const WorkspaceSnapshot& capturing);
    QUuid addWorkspace(const QString& name, const WorkspaceSnapshot& snapshot);
    void saveStartupConfig(const QUuid& id, const WorkspaceSnapshot& snapshot);
    void rename(const QUuid& id, const QString& name);
    void remove(const QUuid& id);
    void move(const QUuid& id, qsizetype position);
    void discardSession(const QUuid& id);
    // Where the live sessions are kept: "workspace-sessions.json" beside the workspace file.
    QString sessionsFilePath() const;

    // Blocks until every queued write has reached the file. Quit and tests.
    void waitForWrites();

signals:
    void workspacesChanged();
    void activeWorkspaceIDChanged();
    // A live session was kept, replaced or dropped.
    void liveSessionsChanged();

private:
    qsizetype indexOf(const QUuid& id) const;
    void copyContent(qsizetype index, const WorkspaceSnapshot& snapshot);
    void enforceInvariants();
    void normalizeSortOrders();
    void persist();
    void persistSessions();

    QList<WorkspaceSnapshot> m_workspaces;
    QUuid m_activeWorkspaceID;
    QHash<QUuid, WorkspaceSnapshot> m_sessions;
    QString m_filePath;
    SerialQueue m_persistQueue{QStringLiteral("co.quenby.Tessaplume.workspaces")};
};
