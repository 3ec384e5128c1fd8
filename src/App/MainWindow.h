#pragma once

#include "Domain/Models/PaneStartupMode.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class BookmarkBackupService;
class BookmarkRepository;
class BookmarkResolver;
class Debouncer;
class MainWindowCommandStates;
class FootprintsStore;
class HomeAccessManager;
class ImageBackgroundLayer;
class QStackedWidget;
class QUndoStack;
class SidebarView;
class DeckViewModel;
class MainWindowRemoteTabs;
class MainWindowToolbar;
class MainWindowURLActions;
class MainWindowWorkspaces;
class NavigationCoordinator;
class ObjectStore;
class PaneLayoutView;
class QSplitter;
class RightSidebarView;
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
    // The window title: the title override, else the name of the folder the active tab shows,
    // else for "/" the volume's name (or "/").
    static QString currentFolderDisplayName(const NavigationCoordinator& coordinator);
    WorkspaceStore& workspaceStore() const { return m_services.workspaces; }
    TransferCenter& transferCenter() const { return m_services.transferCenter; }
    PaneLayoutView& paneArea() const { return *m_paneArea; }
    PaneStartupMode paneMode() const { return m_paneMode; }
    void setPaneMode(PaneStartupMode mode);
    MainWindowToolbar& toolbar() const { return *m_toolbar; }
    WindowCommandRouter& router() const { return *m_router; }
    MainWindowWorkspaces& workspaceCommands() const { return *m_workspaceCommands; }
    MainWindowURLActions& urlActions() const { return *m_urlActions; }
    MainWindowRemoteTabs& remoteTabs() const { return *m_remoteTabs; }
    DeckViewModel& deck() const { return *m_deck; }
    RecentFoldersStore& recentFolders() const { return *m_recentFolders; }
    UserDefaults& defaults() const { return m_services.defaults; }
    QUndoStack& undoStack() const { return *m_undoStack; }
    HomeAccessManager& homeAccess() const { return *m_homeAccess; }
    SidebarView* sidebar() const { return m_sidebar; }
    // Whether the window shows its content (true once the home folder can be used).
    bool showsContent() const;
    // Shows the window, hidden or minimised as it may be, in front of the others: what a second
    // start of the app and the tray's new-window command do.
    void bringToFront();

    // What the window does when the application quits: saves the tab session, captures the
    // workspaces, closes every remote session (waiting a few seconds at most), releases held
    // folder access and writes the defaults' pending changes to their file. A window still at
    // the home-folder prompt saves no session, workspace or deck backup.
    void prepareForQuit();

    // The left sidebar column and the deck band at the top of the detail column.
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    QWidget* deckBand() const { return m_deckBand; }
    bool isDeckBandShown() const { return m_showDeck; }
    void setDeckBandShown(bool shown);
    // The right sidebar column (resize handle and inspector), shown while "showRightSidebar".
    QWidget* rightSidebar() const { return m_rightColumn; }
    // The inspector, built the first time the sidebar shows or is asked for: most windows never
    // show it.
    RightSidebarView* rightSidebarView();
    void toggleRightSidebar();
    // Opens the sidebar on the queue, or closes it when the queue is already what it shows.
    void showTransferQueue();
    // Opens the compare window (or raises the open one), prefilled with the active panel's item
    // when exactly one is selected.
    void showCompareWindow();

signals:
    // The pane layout changed, whoever changed it (menu, keys, toolbar, a workspace switch).
    void paneModeChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Restores the session and the active workspace into the window, once, when the home folder
    // is granted; nothing before.
    void bootstrap();
    void updateTitle();
    void buildDeck();
    void buildContent();
    void followHomeAccess();
    void disconnectRemotesForQuit();
    void applyBands();
    void layoutRightSidebar();
    void installCommands();

    Services m_services;
    std::unique_ptr<RecentFoldersStore> m_recentFolders;
    std::unique_ptr<SessionBookmarkScope> m_sessionScope;
    std::unique_ptr<FootprintsStore> m_footprints;
    std::unique_ptr<NavigationCoordinator> m_coordinator;
    std::unique_ptr<BookmarkRepository> m_bookmarks;
    std::unique_ptr<BookmarkResolver> m_bookmarkResolver;
    std::unique_ptr<BookmarkBackupService> m_bookmarkBackup;
    DeckViewModel* m_deck = nullptr;
    QUndoStack* m_undoStack = nullptr;
    Debouncer* m_backupDebouncer = nullptr;
    std::unique_ptr<HomeAccessManager> m_homeAccess;
    QStackedWidget* m_gate = nullptr;
    SidebarView* m_sidebar = nullptr;
    QList<ImageBackgroundLayer*> m_toolbarImageLayers;
    std::unique_ptr<TabSessionController> m_session;
    PaneLayoutView* m_paneArea = nullptr;
    MainWindowToolbar* m_toolbar = nullptr;
    MainWindowWorkspaces* m_workspaceCommands = nullptr;
    MainWindowURLActions* m_urlActions = nullptr;
    MainWindowRemoteTabs* m_remoteTabs = nullptr;
    std::unique_ptr<WindowCommandRouter> m_router;
    WindowKeyEventFilter* m_keyFilter = nullptr;
    PaneStartupMode m_paneMode = PaneStartupMode::single;
    bool m_preparedForQuit = false;
    QSplitter* m_split = nullptr;
    QWidget* m_sidebarColumn = nullptr;
    QWidget* m_deckBand = nullptr;
    QWidget* m_bottomBand = nullptr;
    QWidget* m_rightColumn = nullptr;
    RightSidebarView* m_rightSidebarView = nullptr;
    bool m_showDeck = true;
    bool m_paneModeShown = false;
    QMetaObject::Connection m_titleTabConnection;
    // Last, so it goes first: it follows the coordinator and the journal until then.
    std::unique_ptr<MainWindowCommandStates> m_commandStates;
};
