#pragma once

#include "Features/Tray/Views/TrayNodeRow.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class TrayStatusBar;
class ModelContext;
class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class RemoteConnectionsMenuGroup;
class UserDefaults;
class WorkspaceStore;
class WorkspacesMenuGroup;

// The content of the tray's panel, 280 pixels wide: the workspaces, the saved remote
// connections, the top level of the deck (scrolling beyond 520 pixels) and the status bar of
// standard folders. It follows the object store's saves, the workspace store and its settings
// while open, and never writes them. Every choice closes the panel first and then hands the
// request to the main window (see TrayHandOver). Built afresh each time the panel opens, so
// the groups and folder rows start closed. Main thread.
class TrayPopupView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ModelContext& context;
        // Null when the app has none; the workspaces group is then left out.
        WorkspaceStore* workspaces = nullptr;
        UserDefaults& defaults;
        // Closes the panel. May delete the popover later, never synchronously.
        std::function<void()> onCloseRequested;
        std::function<void(bool)> onMenuTracking;
        std::function<void()> openSettingsWindow;
    };

    static constexpr int fixedWidth = 280;
    static constexpr int maximumListHeight = 520;

    explicit TrayPopupView(Services services, QWidget* parent = nullptr);

    WorkspacesMenuGroup* workspacesGroup() const { return m_workspacesGroup; }
    RemoteConnectionsMenuGroup* remoteGroup() const { return m_remoteGroup; }
    QFrame* groupsDivider() const { return m_groupsDivider; }
    QLabel* emptyText() const { return m_emptyText; }
    QList<TrayNodeRow*> deckRows() const { return m_deckRows; }
    TrayStatusBar* statusBar() const { return m_statusBar; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    void refresh();
    void refreshColors();
    void refreshGroups();
    void refreshDeck();
    std::optional<QUuid> activeWorkspaceID() const;

    Services m_services;
    std::shared_ptr<TrayNodeRow::Context> m_rowContext;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_columnLayout = nullptr;
    WorkspacesMenuGroup* m_workspacesGroup = nullptr;
    RemoteConnectionsMenuGroup* m_remoteGroup = nullptr;
    QFrame* m_groupsDivider = nullptr;
    QLabel* m_emptyText = nullptr;
    QList<TrayNodeRow*> m_deckRows;
    TrayStatusBar* m_statusBar = nullptr;
};
