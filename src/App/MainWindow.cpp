/*
 * Builds the main window and joins its panes, sidebars, deck and toolbar to the services handed
 * in. The constructor creates the parts in the order they depend on each other; bootstrap then
 * restores tabs and layout once the home folder is granted. Many changes of appearance take a
 * detour: a method or handle writes a setting, and the defaults' changed signal brings the window
 * to applyBands or layoutRightSidebar. prepareForQuit saves what bootstrap restored, and does so
 * only if the session was started and the content is on screen.
 */
#include "App/MainWindow.h"

#include "App/MainWindowCommandStates.h"
#include "App/MainWindowPanelRequests.h"
#include "App/MainWindowRemoteTabs.h"
#include "App/MainWindowSettings.h"
#include "App/MainWindowThemes.h"
#include "App/MainWindowToolbar.h"
#include "App/MainWindowURLActions.h"
#include "App/MainWindowWorkspaces.h"
#include "Domain/Models/FolderDisplayName.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserSetting.h"

#include "Common/UI/BackgroundColorSetting.h"
#include "Common/UI/DamagedStateNoticeBox.h"
#include "Common/UI/ImageBackgroundLayer.h"
#include "Common/UI/MainWindowBands.h"
#include "Common/UI/ScreenPlacement.h"
#include "Common/UI/WindowCommandWidgetHooks.h"
#include "Common/UI/WindowKeyEventFilter.h"
#include "Common/Utilities/Debouncer.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/HomeAccessManager.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/RemoteSessionCloser.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Common/Utilities/TabSessionController.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Features/Deck/ViewModels/BookmarkRepository.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/FileListView.h"
#include "Features/MenuBar/Views/MenuBarCommands.h"
#include "Features/Panes/Views/PaneLayoutView.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RightSidebar/Views/RightSidebarResizeHandle.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Features/Sidebar/Views/HomeAccessGrantView.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Transfers/Views/TransferNotificationsPresenter.h"
#include "Features/Transfers/Views/TransferProgressWindowPresenter.h"
#include "Features/Workspaces/Views/WorkspaceCommands.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/BookmarkBackupService.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/HomeFolderAccess.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The start-up configuration of the active workspace. When the store has none for that ID, the
// default workspace stands in, so callers always get a record to capture into or restore from.
WorkspaceSnapshot activeRecord(const WorkspaceStore& store)
{
    if (const auto record = store.startupSnapshot(store.activeWorkspaceID()))
        return *record;
    return store.defaultWorkspace();
}

// Also true for a snapshot without any panels, since the loop then finds nothing. One tab in one
// panel is enough to make it false.
bool holdsNoTab(const WorkspaceSnapshot& snapshot)
{
    for (const PanelSnapshotRecord& panel : snapshot.panels) {
        if (!panel.tabs.isEmpty())
            return false;
    }
    return true;
}

} // namespace

// The order of the steps matters. The stores come before the coordinator, which gets pointers to
// them; buildDeck needs the coordinator; the pane area must exist before buildContent puts it into
// the layout; and bootstrap uses the workspace commands. A new part belongs after everything it is
// given.
MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
{
    setWindowTitle(QStringLiteral("Tessaplume"));
    setMinimumSize(minimumWindowSize);
    resize(1200, 760);
    ScreenPlacement::fitIntoScreen(*this);
    // Damaged state files, those found before this window too, are said once it is up.
    new DamagedStateNoticeBox(*this);

    m_recentFolders = std::make_unique<RecentFoldersStore>(m_services.defaults);
    m_sessionScope = std::make_unique<SessionBookmarkScope>();
    m_footprints = std::make_unique<FootprintsStore>();

    NavigationCoordinator::Services coordinatorServices;
    coordinatorServices.defaults = &m_services.defaults;
    coordinatorServices.recentFolders = m_recentFolders.get();
    coordinatorServices.folderModels.makeFolderModel = [](const QUrl& folder) -> QObject* {
        return new FileListViewModel(folder, std::make_shared<FileSystemRepository>());
    };
    // The coordinator passes its models as plain QObjects. The cast gives null for a null pointer
    // or a model of another class, and then nothing is closed.
    coordinatorServices.folderModels.closeSearch = [](QObject* model) {
        if (auto* folderModel = qobject_cast<FileListViewModel*>(model))
            folderModel->closeSearch();
    };
    coordinatorServices.makeRemoteBrowser = [](RemoteConnection& connection) -> QObject* {
        return new RemoteBrowserViewModel(connection);
    };
    m_coordinator = std::make_unique<NavigationCoordinator>(coordinatorServices);
    m_coordinator->setBookmarkScope(m_sessionScope.get());
    buildDeck();

    ActiveTabView::Environment environment{*m_coordinator, m_services.defaults,
                                           &m_services.store.mainContext(), m_footprints.get()};
    // The factory holds its own copy of environment, because the local variable ends with this
    // constructor while the pane area can ask for views later. What the environment points to
    // still has to outlive the pane area.
    m_paneArea = new PaneLayoutView(
        [environment](PanelID panel) { return new FileListView(panel, environment); },
        *m_coordinator, m_services.defaults, this);

    m_services.transferCenter.setFootprints(m_footprints.get());
    // Conflicts, summaries and error notes as sheets over this window; the progress window.
    new TransferNotificationsPresenter(&m_services.transferCenter, this);
    new TransferProgressWindowPresenter(&m_services.transferCenter, this);
    buildContent();

    connect(m_coordinator.get(), &NavigationCoordinator::activePanelChanged, this,
            &MainWindow::updateTitle);
    connect(m_coordinator.get(), &NavigationCoordinator::autosaveSignatureChanged, this,
            &MainWindow::updateTitle);
    connect(m_coordinator.get(), &NavigationCoordinator::effectiveTitleOverrideChanged, this,
            &MainWindow::updateTitle);

    m_workspaceCommands =
        new MainWindowWorkspaces({*this, *m_coordinator, m_services.workspaces, *m_sessionScope,
                                  m_services.store.mainContext(), m_services.defaults});
    // The window starts once the home folder is usable: at once, or when the user grants it.
    connect(m_homeAccess.get(), &HomeAccessManager::stateChanged, this, &MainWindow::bootstrap);
    // Access may already have been granted inside buildContent, before the connection above
    // existed, so that signal was missed. The direct call covers this case; if access is still
    // lacking it returns at once and a later stateChanged tries again.
    bootstrap();
    // showEvent uses this pointer without a check, so the window must not be shown before this
    // point in the constructor.
    m_urlActions = new MainWindowURLActions(*this);
    m_remoteTabs = new MainWindowRemoteTabs(*this, m_services.store.mainContext());
    // The application is ending: save and release everything first.
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeWillTerminate, this,
        [this](const Notification&) { prepareForQuit(); });
    // Creates m_router, which the toolbar below takes by reference, so it has to come before the
    // toolbar.
    installCommands();
    m_toolbar = new MainWindowToolbar(*this, *m_router);
    addToolBar(m_toolbar->toolBar());
    m_commandStates = std::make_unique<MainWindowCommandStates>(*this, *m_footprints);
    // The toolbar and the deck band under it are one band for the toolbar picture.
    const auto toolbarBand = [this] {
        // Both rectangles are moved into window coordinates before they are joined. A toolbar at
        // (0, 24) of 1200 by 40 and a deck band at (0, 64) of 1200 by 30 give one area at (0, 24)
        // of 1200 by 70. Both layers below get this same function, so they place the picture over
        // the same area.
        QWidget* bar = m_toolbar->toolBar();
        const QRect top(bar->mapTo(this, QPoint(0, 0)), bar->size());
        if (!m_deckBand->isVisible())
            return top;
        return top.united(QRect(m_deckBand->mapTo(this, QPoint(0, 0)), m_deckBand->size()));
    };
    m_toolbarImageLayers = {new ImageBackgroundLayer(m_toolbar->toolBar(), toolbarBand),
                            new ImageBackgroundLayer(m_deckBand, toolbarBand)};
    // buildContent called this before the toolbar existed. The second call gives the new toolbar
    // the visibility that fits the access state.
    followHomeAccess();
    // Cannot run earlier: applyBands sets the style sheet of the toolbar and goes through the
    // image layers created just above.
    applyBands();
    // Settings changed anywhere reach the window here. A setting that applyBands reads needs its
    // key in this set, or a change to it stays unseen until something else calls applyBands. Keys
    // in neither branch are ignored.
    connect(&m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        static const QSet<QString> bandKeys{Setting::tessaplumeBackgroundColor.key,
                                            Setting::pathBarFillColor.key,
                                            Setting::pathBarMatchesToolbar.key,
                                            Setting::pathBarMatchesFilePanel.key,
                                            Setting::filePanelBackgroundColor.key,
                                            Setting::pathBarPosition.key,
                                            Setting::tessaplumeFontSize.key,
                                            Setting::tessaplumeVerticalPadding.key,
                                            Setting::tessaplumeVerticalMargin.key,
                                            Setting::toolbarBackgroundImageFilename.key,
                                            Setting::toolbarBackgroundImageOpacity.key,
                                            Setting::toolbarBackgroundImageVPosition.key};
        if (bandKeys.contains(key))
            applyBands();
        else if (key == Setting::showRightSidebar.key || key == Setting::rightSidebarWidth.key)
            layoutRightSidebar();
    });
    updateTitle();
}

MainWindow::~MainWindow()
{
    // A tab can outlive the window (its workspace keeps it) and a job it started may still end
    // afterwards: none may then record into the journal that goes with the window.
    for (PanelID panel : allPanelIDs) {
        for (const TabStatePtr& tab : m_coordinator->tabs(panel)) {
            auto* model = qobject_cast<FileListViewModel*>(tab->viewModel());
            // A model of another class comes out of the cast as null, and a model that records
            // into a different journal keeps it. Only links to this window's journal are cut.
            if (model && model->footprints() == m_footprints.get())
                model->setFootprints(nullptr);
        }
    }
    m_commandStates.reset();
    // Deleted by hand because Qt would delete this child widget only in the base class destructor,
    // after the members of this class are gone. The file views were given the coordinator and the
    // journal, which are such members.
    delete m_paneArea;
    m_paneArea = nullptr;
}

// Does its work at most once, although the constructor and every change of the access state call
// it: m_session, set below, marks that it has run. Until access is granted it changes nothing.
void MainWindow::bootstrap()
{
    if (m_session || m_homeAccess->state() != HomeAccessState::granted)
        return;
    // The callbacks look up m_workspaceCommands when they are called, so it has to be set before
    // the session can use them. The constructor creates it before its first call of bootstrap.
    TabSessionController::Options options;
    options.isSwitchingWorkspace = [this] { return m_workspaceCommands->isSwitching(); };
    options.scheduleMirror = [this] { m_workspaceCommands->scheduleMirror(); };
    m_session = std::make_unique<TabSessionController>(
        m_services.store.mainContext(), *m_coordinator, m_sessionScope.get(), options);
    m_session->restoreSession();

    const QString startup = UserSetting::text(Setting::startupPaneMode, m_services.defaults);
    // Text that names no known mode counts as single. This is only a first choice: the layout the
    // workspace was left with replaces it below when the user has not stored a start-up mode.
    PaneStartupMode mode = fromRaw<PaneStartupMode>(startup).value_or(PaneStartupMode::single);
    // Comes before the restore and before setPaneMode, which schedules a mirror only when no
    // switch is under way. Putting the saved layout back should not count as a change made by the
    // user.
    m_workspaceCommands->beginSwitch();
    WorkspaceStore& workspaces = m_services.workspaces;
    const WorkspaceSnapshot record = activeRecord(workspaces);
    // Both tests are needed. A start-up configuration may hold no tab while the workspace still
    // has a session from its last use; that session must be restored, not passed over in favour of
    // a capture of the new window.
    if (holdsNoTab(record) && !workspaces.hasSession(record.id)) {
        // A first start: the window as it opened becomes the start-up configuration.
        workspaces.updateActive(
            WorkspaceSessionBridge::capture(*m_coordinator, mode, record, m_services.defaults));
    } else {
        // The workspace as it was left; its start-up configuration stays for Load.
        const PaneStartupMode left = WorkspaceSessionBridge::restore(
            workspaces.effectiveSnapshot(record.id), *m_coordinator, *m_sessionScope,
            m_services.store.mainContext(), m_services.defaults);
        // A start-up layout the user chose is the layout every start opens with; until one is
        // chosen, the workspace's own.
        if (!m_services.defaults.contains(Setting::startupPaneMode.key))
            mode = left;
    }
    setPaneMode(mode);
    // The sidebar mode in use is overwritten at each start with the chosen start-up mode, so the
    // mode last used does not carry over.
    m_services.defaults.set(Setting::sidebarMode.key,
                            UserSetting::text(Setting::sidebarStartupMode, m_services.defaults));
    // Last, so that autosave begins with the tabs and layout fully in place.
    m_session->startAutosave();
}

// Qt can send a show event more than once in a window's life, for example after it was hidden, so
// the pending URLs are looked at on every one.
void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // URLs that arrived before the window was on screen.
    m_urlActions->processPending();
}

// Fills the table of hooks first and then builds the router with it; the router goes on to the key
// filter. The hooks read members when they run, not now, so they follow later changes of pane mode
// and workspaces.
void MainWindow::installCommands()
{
    WindowCommandHooks hooks;
    hooks.paneMode = [this] { return m_paneMode; };
    hooks.setPaneMode = [this](PaneStartupMode mode) { setPaneMode(mode); };
    hooks.workspaces = [this] { return m_services.workspaces.workspaces(); };
    // A step that leaves nothing to go back to drops itself from the stack, which the stack does
    // not announce: Undo and Redo are brought up to date here.
    hooks.undoInWindow = [this] {
        m_undoStack->undo();
        // The constructor creates m_commandStates only after this function has returned, and the
        // destructor drops it early, so the hook has to cope without it.
        if (m_commandStates)
            m_commandStates->refresh();
    };
    hooks.redoInWindow = [this] {
        m_undoStack->redo();
        if (m_commandStates)
            m_commandStates->refresh();
    };
    hooks.toggleSidebar = [this] { m_sidebarColumn->setVisible(!m_sidebarColumn->isVisible()); };
    // The shared controller may have no compare window, in which case nothing happens. Otherwise
    // the top-level window around the view is closed, not the view alone.
    hooks.closeCompareWindow = [] {
        if (CompareView* compare = CompareWindowController::shared().window())
            compare->window()->close();
    };
    WindowCommandWidgetHooks::fill(hooks, this,
                                   [] { return CompareWindowController::shared().window(); });
    m_router = std::make_unique<WindowCommandRouter>(
        *m_coordinator,
        WindowCommandRouter::Services{&m_services.defaults, nullptr, m_footprints.get()}, hooks);
    m_router->observeNotifications();
    m_keyFilter = new WindowKeyEventFilter(*m_router, this);
    new MainWindowPanelRequests(*this);
    // Starts from the actions the settings part supplies and adds those that need this window or
    // its coordinator. All are set before install receives them.
    MenuBarCommands::Actions actions = MainWindowSettings::menuActions(*this);
    actions.showCompareWindow = [this] { showCompareWindow(); };
    actions.showMainWindow = [this] { bringToFront(); };
    actions.goBack = [this] { m_coordinator->goBack(); };
    actions.goForward = [this] { m_coordinator->goForward(); };
    actions.toggleInspector = [this] { toggleRightSidebar(); };
    const MenuBarCommands::Menus menus =
        MenuBarCommands::install(*menuBar(), actions, nullptr, &m_services.defaults);
    MainWindowSettings::observeOpenRequests(*this);
    // insertMenu places the workspace menu directly before Help, so it needs the menus that
    // install has just returned.
    menuBar()->insertMenu(menus.help->menuAction(),
                          new WorkspaceCommands(m_services.workspaces, this));
    MainWindowThemes::install(*menus.view, m_services.defaults);
}

void MainWindow::setPaneMode(PaneStartupMode mode)
{
    // Both values are compared because the member can already equal the wanted mode while the pane
    // area still shows another. Returning on the member alone would leave the panes as they were.
    if (mode == m_paneMode && m_paneArea->mode() == mode)
        return;
    const PaneStartupMode old = m_paneMode;
    // The member and the pane area are both updated before the signal goes out, so a receiver that
    // asks for the mode gets the new one.
    m_paneMode = mode;
    m_paneArea->setMode(mode);
    emit paneModeChanged();
    // The first call to get this far sets the layout and emits the signal, nothing more. Logging,
    // moving the active panel and scheduling a mirror are for the changes after it.
    if (!m_paneModeShown) {
        m_paneModeShown = true;
        return;
    }
    AppLog::action(LogCategory::panel, QStringLiteral("pane mode ") + rawName(old)
                                           + QStringLiteral(" → ") + rawName(mode));
    // If the new layout hides the active panel, the left one becomes active. Otherwise commands
    // that work on the active panel would act on one the user cannot see.
    if (!PaneStartupModes::visiblePanels(mode).contains(m_coordinator->activePanel()))
        m_coordinator->setActivePanel(PanelID::left);
    // During a workspace switch the layout comes from the workspace itself, so there is nothing to
    // mirror back.
    if (!m_workspaceCommands->isSwitching())
        m_workspaceCommands->scheduleMirror();
}

// Tries three sources in order: the name of a remote tab, a title override that is not empty, then
// the shown folder. Without a tab the coordinator's active URL is used.
QString MainWindow::currentFolderDisplayName(const NavigationCoordinator& coordinator)
{
    const TabStatePtr tab = coordinator.activeTab();
    // A remote tab goes by its connection, as its chip does; the local folder it keeps is hidden.
    if (tab && tab->isRemote())
        return tab->displayName();
    if (const auto title = coordinator.effectiveTitleOverride(); title && !title->isEmpty())
        return *title;
    const QUrl folder = tab ? tab->shownURL() : coordinator.activeURL();
    // An empty URL is named as the root folder, so the title has a folder to go by even when none
    // is set.
    return FolderDisplayName::of(folder.isEmpty() ? QUrl::fromLocalFile(QStringLiteral("/")) : folder);
}

void MainWindow::updateTitle()
{
    setWindowTitle(currentFolderDisplayName(*m_coordinator));
    // The active tab renames itself too, when its column browser goes deeper.
    disconnect(m_titleTabConnection);
    // One connection is kept at a time, to the tab that is active now. Without dropping the old
    // one, tabs left behind would go on triggering updates and each return to a tab would add
    // another connection. If there is no active tab the old handle stays, and disconnecting it
    // again is harmless.
    if (const TabStatePtr tab = m_coordinator->activeTab())
        m_titleTabConnection =
            connect(tab.data(), &TabState::displayNameChanged, this, &MainWindow::updateTitle);
}

void MainWindow::buildDeck()
{
    ModelContext& context = m_services.store.mainContext();
    m_bookmarkBackup = std::make_unique<BookmarkBackupService>();
    // Restores from the backup before the repository and the deck are created over the same
    // context, so that they start with the restored bookmarks.
    m_bookmarkBackup->restoreIfNeeded(context);
    m_bookmarks = std::make_unique<BookmarkRepository>(context);
    m_bookmarkResolver = std::make_unique<BookmarkResolver>();
    m_deck = new DeckViewModel(*m_bookmarks, *m_coordinator, *m_bookmarkResolver, this);
    m_undoStack = new QUndoStack(this);
    m_deck->setUndoManager(m_undoStack);
    // Every change of the deck is written to its backup file half a second after the last one.
    m_backupDebouncer = new Debouncer(std::chrono::milliseconds(500), this);
    NotificationCenter::defaultCenter().addObserver(
        NotificationName::tessaplumeBookmarksDidChange, this, [this](const Notification&) {
            // Changes at 0, 200 and 400 ms lead to one backup at about 900 ms. The context is
            // fetched when the backup runs, so it writes the state of that moment. Nothing waits
            // for the write here, unlike in prepareForQuit.
            m_backupDebouncer->call(
                [this] { m_bookmarkBackup->backup(m_services.store.mainContext()); });
        });
}

bool MainWindow::showsContent() const
{
    return m_gate->currentWidget() == m_split;
}

void MainWindow::bringToFront()
{
    // Clears only the minimized flag; a maximized or full-screen window keeps that state when it
    // comes back.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::followHomeAccess()
{
    const HomeAccessState state = m_homeAccess->state();
    // The numbers are the positions in which buildContent adds the pages: 0 is a blank widget for
    // a state not yet settled, 1 the grant prompt, 2 the content. Changing the order there means
    // changing it here.
    m_gate->setCurrentIndex(state == HomeAccessState::granted      ? 2
                            : state == HomeAccessState::needsGrant ? 1
                                                                   : 0);
    const bool content = state == HomeAccessState::granted;
    // Called from buildContent while there is no toolbar yet, hence the check. The menu bar, in
    // contrast, stays in view and is only disabled.
    if (m_toolbar)
        m_toolbar->toolBar()->setVisible(content);
    menuBar()->setEnabled(content);
}

void MainWindow::buildContent()
{
    // The split of the left sidebar and the detail column: the deck band, a divider, then the
    // panes beside the right sidebar, over the band behind a bottom path bar.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(true);
    m_sidebarColumn = new QWidget(m_split);
    auto* sidebarLayout = new QVBoxLayout(m_sidebarColumn);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    SidebarViewServices sidebarServices;
    sidebarServices.coordinator = m_coordinator.get();
    sidebarServices.recentFolders = m_recentFolders.get();
    sidebarServices.workspaceStore = &m_services.workspaces;
    sidebarServices.modelContext = &m_services.store.mainContext();
    sidebarServices.defaults = &m_services.defaults;
    sidebarServices.transferCenter = &m_services.transferCenter;
    m_sidebar = new SidebarView(sidebarServices, m_sidebarColumn);
    sidebarLayout->addWidget(m_sidebar);
    // The divider stops where the sidebar does, so no blank strip opens between it and the panes.
    m_sidebarColumn->setMaximumWidth(m_sidebar->maximumWidth());

    auto* detail = new QWidget(m_split);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    m_deckBand = new QWidget(detail);
    m_deckBand->setObjectName(QStringLiteral("deckBand"));
    auto* deckLayout = new QVBoxLayout(m_deckBand);
    deckLayout->setContentsMargins(0, 0, 0, 0);
    deckLayout->addWidget(new DeckView({*m_deck,
                                              m_services.store.mainContext(),
                                              m_services.workspaces,
                                              *m_recentFolders,
                                              m_services.defaults},
                                             m_deckBand));
    detailLayout->addWidget(m_deckBand);
    auto* divider = new QFrame(detail);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    detailLayout->addWidget(divider);

    auto* row = new QWidget(detail);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    // The pane area was created with the window as its parent and moves into this row here. Its
    // stretch of 1, against none for the right column, gives it the width that column leaves over.
    m_paneArea->setParent(row);
    rowLayout->addWidget(m_paneArea, 1);
    m_rightColumn = new QWidget(row);
    m_rightColumn->setObjectName(QStringLiteral("rightSidebar"));
    auto* rightLayout = new QHBoxLayout(m_rightColumn);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    UserDefaults& defaults = m_services.defaults;
    // Dragging only writes the width to the defaults; their changed signal then leads to
    // layoutRightSidebar, which applies it. The lambdas capture a reference to the services' own
    // object, not to a local copy, so they stay valid after this function returns.
    rightLayout->addWidget(new RightSidebarResizeHandle(
        {[&defaults] { return UserSetting::number(Setting::rightSidebarWidth, defaults); },
         [&defaults](double width) { defaults.set(Setting::rightSidebarWidth.key, width); }},
        MainWindowBands::rightSidebarMinWidth, MainWindowBands::rightSidebarMaxWidth,
        m_rightColumn));
    rowLayout->addWidget(m_rightColumn);
    detailLayout->addWidget(row, 1);
    m_bottomBand = new QWidget(detail);
    m_bottomBand->setFixedHeight(int(MainWindowBands::bottomBandHeight));
    m_bottomBand->setAutoFillBackground(true);
    detailLayout->addWidget(m_bottomBand);

    // Fixes the order: the sidebar column is index 0 and the detail column index 1. The stretch
    // factor below refers to that index, so extra width goes to the panes and not to the sidebar.
    m_split->addWidget(m_sidebarColumn);
    m_split->addWidget(detail);
    m_split->setStretchFactor(1, 1);
    // May already create the right sidebar's view, which is added to the layout of m_rightColumn,
    // so that layout has to be in place by now.
    layoutRightSidebar();

    // Until the home folder can be used the window shows only the grant prompt. Nothing here
    // confines the app to a sandbox, so a readable home folder is granted without asking; the
    // prompt remains for a home folder this process cannot use.
    m_homeAccess = std::make_unique<HomeAccessManager>(m_services.defaults,
                                                       QUrl::fromLocalFile(AppFolders::realHome()));
    HomeAccessGrantView::installDialogs(*m_homeAccess, this);
    // The page order is a contract with followHomeAccess, which selects by index. showsContent
    // compares with m_split itself.
    m_gate = new QStackedWidget(this);
    m_gate->addWidget(new QWidget(m_gate));
    m_gate->addWidget(new HomeAccessGrantView(*m_homeAccess, m_gate));
    m_gate->addWidget(m_split);
    setCentralWidget(m_gate);
    connect(m_homeAccess.get(), &HomeAccessManager::stateChanged, this,
            &MainWindow::followHomeAccess);
    m_homeAccess->bootstrapAccess();
    // When a grant is wanted but access to the home folder can be started right away, it is
    // granted here without showing the prompt.
    if (m_homeAccess->state() == HomeAccessState::needsGrant
        && HomeFolderAccess::startAccess(m_homeAccess->homeURL()))
        m_homeAccess->grant(m_homeAccess->homeURL());
    // Selects the page even if the steps above caused no change of state and so no signal.
    followHomeAccess();
}

// Applies all band settings anew on each call, so it can follow any change of them without knowing
// which one changed. It has to undo as well as set: colour, picture and visibility each have a
// branch for being off.
void MainWindow::applyBands()
{
    const UserDefaults& defaults = m_services.defaults;
    const QString toolbarRaw = UserSetting::text(Setting::tessaplumeBackgroundColor, defaults);
    // The toolbar and the deck band under it are one band of one colour.
    for (QWidget* band :
         {static_cast<QWidget*>(m_toolbar ? m_toolbar->toolBar() : nullptr), m_deckBand}) {
        if (!band)
            continue;
        // With "system" the band stops filling its background and gets the application's palette
        // back, which removes a colour set by an earlier call. Any other value is resolved to a
        // colour.
        band->setAutoFillBackground(toolbarRaw != QStringLiteral("system"));
        QPalette palette = band->palette();
        if (toolbarRaw != QStringLiteral("system"))
            palette.setColor(QPalette::Window,
                             BackgroundColorSetting::resolveColor(toolbarRaw));
        else
            palette = QApplication::palette(band);
        band->setPalette(palette);
    }
    // The height is rounded to whole pixels, so 37.6 becomes 38. A hidden deck gets height 0 as
    // well as being made invisible.
    m_deckBand->setFixedHeight(
        m_showDeck ? int(std::lround(MainWindowBands::deckBandHeight(defaults))) : 0);
    m_deckBand->setVisible(m_showDeck);
    // The picture over the band, when one is stored and can be read.
    const std::optional<QImage> image = BackgroundImageStore::toolbar().loadImage(
        UserSetting::text(Setting::toolbarBackgroundImageFilename, defaults));
    // The style's own toolbar background would cover the picture.
    m_toolbar->toolBar()->setStyleSheet(
        image ? QStringLiteral("QToolBar { background: transparent; border: 0px; }") : QString());
    // The toolbar and deck layers get the same picture, opacity and position. Without a readable
    // picture both are cleared, so an earlier one does not stay behind.
    for (ImageBackgroundLayer* layer : std::as_const(m_toolbarImageLayers)) {
        if (image)
            layer->setImage(
                *image, UserSetting::number(Setting::toolbarBackgroundImageOpacity, defaults),
                UserSetting::number(Setting::toolbarBackgroundImageVPosition, defaults));
        else
            layer->clear();
    }
    const bool bottom = MainWindowBands::bottomBandActive(defaults);
    m_bottomBand->setVisible(bottom);
    // The colour is set only while the band is in use. The settings that colour and place it call
    // this function again, so it is brought up to date when it returns.
    if (bottom) {
        QPalette palette = m_bottomBand->palette();
        palette.setColor(QPalette::Window, BackgroundColorSetting::resolveColor(
                                               MainWindowBands::effectivePathBarFillRaw(defaults)));
        m_bottomBand->setPalette(palette);
    }
}

// The choice is held in the window and not written to the defaults here; applyBands then sets the
// height and visibility.
void MainWindow::setDeckBandShown(bool shown)
{
    m_showDeck = shown;
    applyBands();
}

// Creates the view on first use and returns the same one afterwards. It is added after the resize
// handle, which buildContent put in first, so the handle sits on the side of the panes.
RightSidebarView* MainWindow::rightSidebarView()
{
    if (!m_rightSidebarView) {
        m_rightSidebarView = new RightSidebarView({*m_coordinator, m_services.transferCenter,
                                                   m_footprints.get(), m_services.defaults},
                                                  m_rightColumn);
        m_rightColumn->layout()->addWidget(m_rightSidebarView);
    }
    return m_rightSidebarView;
}

void MainWindow::layoutRightSidebar()
{
    const UserDefaults& defaults = m_services.defaults;
    const bool shown = UserSetting::flag(Setting::showRightSidebar, defaults);
    // A sidebar that has never been shown is not created just to be hidden. Once it exists its
    // width is kept current even while hidden, so it reappears at the right size.
    if (m_rightSidebarView || shown)
        rightSidebarView()->setFixedWidth(
            int(std::lround(MainWindowBands::rightSidebarWidth(defaults))));
    m_rightColumn->setVisible(shown);
}

// Only flips the stored flag. The changed signal of the defaults brings the window to
// layoutRightSidebar, so the setting and the screen cannot take separate paths.
void MainWindow::toggleRightSidebar()
{
    UserDefaults& defaults = m_services.defaults;
    defaults.set(Setting::showRightSidebar.key,
                 !UserSetting::flag(Setting::showRightSidebar, defaults));
}

// Works as a toggle for the queue. A closed sidebar opens on the queue, a sidebar open on another
// tab changes to the queue, and one already showing the queue closes.
void MainWindow::showTransferQueue()
{
    UserDefaults& defaults = m_services.defaults;
    const QString queue = QStringLiteral("queue");
    if (UserSetting::flag(Setting::showRightSidebar, defaults)
        && UserSetting::text(Setting::rightSidebarSelectedTab, defaults) == queue) {
        defaults.set(Setting::showRightSidebar.key, false);
        return;
    }
    // The tab is stored before the sidebar is shown: the second write may create the view, and the
    // choice is then already in the defaults.
    defaults.set(Setting::rightSidebarSelectedTab.key, queue);
    defaults.set(Setting::showRightSidebar.key, true);
}

void MainWindow::disconnectRemotesForQuit()
{
    m_coordinator->disconnectAllStashedRemotes();
    m_coordinator->disconnectAllLiveRemotes();
    // The process ends right after: close the sessions now, but never let a silent server hold
    // the quit up for long.
    RemoteSessionCloser::shared().finishAll(std::chrono::seconds(3));
}

void MainWindow::prepareForQuit()
{
    // A second notice that the application is ending must not save again, since the remotes are
    // disconnected and the bookmark access released by then.
    if (m_preparedForQuit)
        return;
    m_preparedForQuit = true;
    // A mirror still waiting could otherwise run while the window is being taken apart. It is
    // cancelled in the early exit below too.
    m_workspaceCommands->cancelMirror();
    // A window that never got past the home-folder prompt has nothing of the user's to keep; its
    // start-up state must not overwrite the saved session, workspace or deck backup.
    if (!m_session || !showsContent()) {
        // Even without anything to save, remote sessions are closed and changed settings are
        // written to their file.
        disconnectRemotesForQuit();
        m_services.defaults.sync();
        return;
    }
    // The waiting autosave is dropped because the save below does its work now.
    m_session->cancelPendingAutosave();
    m_session->saveSession();
    // Every workspace reopens with the layout, tabs and view modes it had: the one shown now as
    // captured, the others as they were left. Their start-up configurations stay as saved.
    m_services.workspaces.updateActiveSession(WorkspaceSessionBridge::capture(
        *m_coordinator, m_paneMode, activeRecord(m_services.workspaces), m_services.defaults));
    // Remotes are disconnected only after the session and the workspace have been captured, so the
    // capture still sees the tabs as the user left them. Access held through bookmarks is released
    // after that, once nothing here needs the folders any more.
    disconnectRemotesForQuit();
    m_sessionScope->releaseAll();
    m_bookmarkResolver->releaseAll();
    // Written before the process may end.
    m_bookmarkBackup->backup(m_services.store.mainContext()).waitForFinished();
    // Defaults reach their file a moment after each change; the process may end before then.
    m_services.defaults.sync();
}

// Chooses what to compare in three steps: a single selected item of the active tab, else the
// folders of two visible panes, else an empty compare window. Remote tabs yield no model and so
// take no part.
void MainWindow::showCompareWindow()
{
    // A remote tab keeps the local folder it was opened over, hidden behind the remote listing:
    // that is no folder the user sees.
    const auto shownModel = [](const TabStatePtr& tab) {
        return tab && !tab->isRemote() ? qobject_cast<FileListViewModel*>(tab->viewModel())
                                       : nullptr;
    };
    const auto* model = shownModel(m_coordinator->activeTab());
    const QList<QUrl> selected = model ? model->selectedURLs() : QList<QUrl>();
    // Exactly one item counts. With none or with several selected, the selection is ignored and
    // the panes decide.
    if (selected.size() == 1) {
        CompareWindowController::shared().show(selected.first());
        return;
    }
    // Without one chosen item, the folders of the two panes on screen are the pair.
    QList<QUrl> folders;
    for (PanelID panel : PaneStartupModes::visiblePanels(m_paneMode)) {
        const auto* folder = shownModel(m_coordinator->activeTab(panel));
        // Stops at two folders, so a layout with more panes uses the first two local ones in the
        // order of visiblePanels. If /a is open on the left and a remote tab on the right, only
        // one folder is found and the compare window opens without a pair.
        if (folder && folder->currentURL().isLocalFile() && folders.size() < 2)
            folders << folder->currentURL();
    }
    if (folders.size() == 2)
        CompareWindowController::shared().show(folders[0], folders[1]);
    else
        CompareWindowController::shared().show(std::nullopt);
}
