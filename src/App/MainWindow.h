#pragma once

#include "Domain/Models/PaneStartupMode.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class FootprintsStore;
class MainWindowToolbar;
class MainWindowURLActions;
class MainWindowWorkspaces;
class NavigationCoordinator;
class ObjectStore;
class PaneLayoutView;
class QDockWidget;
class QTabWidget;
class RecentFoldersStore;
class SessionBookmarkScope;
class TabSessionController;
class TransferCenter;
class WindowCommandRouter;
class WindowKeyEventFilter;
class UserDefaults;
class WorkspaceStore;

// The single main window: the panels of the chosen pane layout, each with its tabs, over the
// window's navigation coordinator, operation journal and tab session. Starts by restoring the
// saved tabs and the active workspace; on quit saves the tabs and, for the default workspace, the
// window's state.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize minimumWindowSize{900, 600};

    struct Services {
        ObjectStore& store;
        WorkspaceStore& workspaces;
        TransferCenter& transferCenter;
        UserDefaults& defaults;
    };

    explicit MainWindow(Services services, QWidget* parent = nullptr);
    ~MainWindow() override;

    NavigationCoordinator& coordinator() const { return *m_coordinator; }
    WorkspaceStore& workspaceStore() const { return m_services.workspaces; }
    TransferCenter& transferCenter() const { return m_services.transferCenter; }
    PaneLayoutView& paneArea() const { return *m_paneArea; }
    PaneStartupMode paneMode() const { return m_paneMode; }
    void setPaneMode(PaneStartupMode mode);
    MainWindowToolbar& toolbar() const { return *m_toolbar; }
    WindowCommandRouter& router() const { return *m_router; }
    MainWindowWorkspaces& workspaceCommands() const { return *m_workspaceCommands; }
    MainWindowURLActions& urlActions() const { return *m_urlActions; }

    // What the window does when the application quits: saves the tab session, captures the
    // default workspace, disconnects remote tabs, releases held folder access.
    void prepareForQuit();

    // The right sidebar: its history and transfer queue tabs.
    QDockWidget* rightSidebar() const { return m_rightSidebar; }
    void toggleRightSidebar();
    // Opens the sidebar on the queue, or closes it when the queue is already what it shows.
    void showTransferQueue();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bootstrap();
    void updateTitle();
    void buildRightSidebar();
    void installCommands();

    Services m_services;
    std::unique_ptr<RecentFoldersStore> m_recentFolders;
    std::unique_ptr<SessionBookmarkScope> m_sessionScope;
    std::unique_ptr<FootprintsStore> m_footprints;
    std::unique_ptr<NavigationCoordinator> m_coordinator;
    std::unique_ptr<TabSessionController> m_session;
    PaneLayoutView* m_paneArea = nullptr;
    MainWindowToolbar* m_toolbar = nullptr;
    MainWindowWorkspaces* m_workspaceCommands = nullptr;
    MainWindowURLActions* m_urlActions = nullptr;
    std::unique_ptr<WindowCommandRouter> m_router;
    WindowKeyEventFilter* m_keyFilter = nullptr;
    PaneStartupMode m_paneMode = PaneStartupMode::single;
    bool m_preparedForQuit = false;
    QDockWidget* m_rightSidebar = nullptr;
    QTabWidget* m_rightSidebarTabs = nullptr;
};
