#pragma once

#include "Domain/Models/TabState.h"
#include "Infrastructure/Persistence/SessionRepository.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <optional>

class ModelContext;
class NavigationCoordinator;
class SessionBookmarkScope;

// How a TabSessionController schedules and reports.
struct TabSessionOptions {
    // How long a save waits after the last change; none: the next turn of the event loop.
    std::chrono::milliseconds autosaveDelay{0};
    // True while the window applies a workspace; no mirror is scheduled then.
    std::function<bool()> isSwitchingWorkspace;
    // Schedules the mirror of the live tabs into the active workspace.
    std::function<void()> scheduleMirror;
    // Writes one error line of the general category; AppLog when empty.
    std::function<void(const QString&)> logError;
};

// Keeps the window's local tabs across launches as the tab session: restores them once at start,
// saves them whenever the coordinator's autosave signature changes (coalesced to one save per turn
// of the event loop) and at quit. Remote tabs are never saved. Main thread only; owned by the main
// window next to the coordinator.
class TabSessionController : public QObject {
    Q_OBJECT
public:
    using Options = TabSessionOptions;

    TabSessionController(ModelContext& context, NavigationCoordinator& coordinator,
                         SessionBookmarkScope* scope, Options options = {},
                         QObject* parent = nullptr);

    // Loads the saved session into the coordinator: each panel with records gets its tabs back
    // (its active one, else its first, active); a panel without records keeps its home tab. A tab
    // whose bookmark cannot be resolved opens at its stored path; folders outside the home folder
    // are opened with access held by the session scope.
    void restoreSession();

    // Writes the coordinator's local tabs as the session, replacing the stored one. A failure is
    // logged ("saveSession failed: ...") and leaves the stored session as it was.
    void saveSession();

    // The saved form of `tab`; a folder outside the home folder gets bookmark data (with security
    // scope, else plain, else none).
    static SessionRepository::Entry makeEntry(const TabState& tab,
                                              const std::optional<QUuid>& activeID);

    // Arranges one save after `autosaveDelay`; a pending one is cancelled first, so a burst of
    // changes ends in a single save of the final state.
    void scheduleAutosave();
    // Drops the pending save, if any (quit).
    void cancelPendingAutosave();
    bool hasPendingAutosave() const { return m_autosaveTimer.isActive(); }

    // From now on every change of the coordinator's autosave signature schedules a save and,
    // unless a workspace is being applied, the workspace mirror.
    void startAutosave();

private:
    void onSignatureChanged();

    ModelContext& m_context;
    NavigationCoordinator& m_coordinator;
    QPointer<SessionBookmarkScope> m_scope;
    Options m_options;
    QTimer m_autosaveTimer;
    QMetaObject::Connection m_signatureConnection;
};
