#pragma once

#include "Domain/Models/WorkspaceSnapshot.h"
#include "Domain/Models/WorkspacesFile.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <memory>

// The user's workspaces: their saved records (the start-up configurations, written to
// "workspaces.json" after every change) and, for this run only, the live session last captured
// for each. Exactly one workspace is the default one: it cannot be renamed or removed and its
// live sessions are written through to its saved record. Main thread; the file is written on
// the queue "co.quenby.Tessaplume.workspaces", in order.
class WorkspaceStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<WorkspaceSnapshot> workspaces READ workspaces NOTIFY workspacesChanged)
    Q_PROPERTY(QUuid activeWorkspaceID READ activeWorkspaceID WRITE setActiveWorkspaceID NOTIFY
                   activeWorkspaceIDChanged)
public:
    // Reads the file at `filePath` (the default location when empty). A missing, unusable or
    // empty file gives one new default workspace; the file is written once in every case.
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
    // At quit: every workspace visited in this run keeps its last live session as its saved
    // record, so that it reopens as the user left it; the file is written once.
    void keepLiveSessions();
    void discardAllSessions();

    // Blocks until every queued write has reached the file. Quit and tests.
    void waitForWrites();

signals:
    void workspacesChanged();
    void activeWorkspaceIDChanged();

private:
    qsizetype indexOf(const QUuid& id) const;
    void copyContent(qsizetype index, const WorkspaceSnapshot& snapshot);
    void persistLiveIfDefault(const WorkspaceSnapshot& snapshot, const QUuid& id);
    void enforceInvariants();
    void normalizeSortOrders();
    void persist();

    QList<WorkspaceSnapshot> m_workspaces;
    QUuid m_activeWorkspaceID;
    QHash<QUuid, WorkspaceSnapshot> m_sessions;
    QString m_filePath;
    SerialQueue m_persistQueue{QStringLiteral("co.quenby.Tessaplume.workspaces")};
};
