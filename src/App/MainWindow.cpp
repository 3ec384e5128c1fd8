#include "App/MainWindow.h"

#include "App/MainWindowToolbar.h"
#include "App/MainWindowURLActions.h"
#include "App/MainWindowWorkspaces.h"

#include "Common/UI/WindowCommandWidgetHooks.h"
#include "Common/UI/WindowKeyEventFilter.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/SessionBookmarkScope.h"
#include "Common/Utilities/TabSessionController.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceSessionBridge.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/FileListView.h"
#include "Features/History/Views/RightSidebarHistoryView.h"
#include "Features/MenuBar/Views/TessaplumeCommands.h"
#include "Features/Panes/Views/PaneLayoutView.h"
#include "Features/Transfers/Views/TransferNotificationsPresenter.h"
#include "Features/Transfers/Views/TransferProgressWindowPresenter.h"
#include "Features/Transfers/Views/TransferQueueSection.h"
#include "Features/Workspaces/Views/WorkspaceCommands.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>

namespace {

WorkspaceSnapshot activeRecord(const WorkspaceStore& store)
{
    if (const auto record = store.startupSnapshot(store.activeWorkspaceID()))
        return *record;
    return store.defaultWorkspace();
}

bool holdsNoTab(const WorkspaceSnapshot& snapshot)
{
    for (const PanelSnapshotRecord& panel : snapshot.panels) {
        if (!panel.tabs.isEmpty())
            return false;
    }
    return true;
}

} // namespace

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent)
    , m_services(services)
{
    setWindowTitle(QStringLiteral("Tessaplume"));
    setMinimumSize(minimumWindowSize);
    resize(1200, 760);

    m_recentFolders = std::make_unique<RecentFoldersStore>(m_services.defaults);
    m_sessionScope = std::make_unique<SessionBookmarkScope>();
    m_footprints = std::make_unique<FootprintsStore>();

    NavigationCoordinator::Services coordinatorServices;
    coordinatorServices.defaults = &m_services.defaults;
    coordinatorServices.recentFolders = m_recentFolders.get();
    coordinatorServices.folderModels.makeFolderModel = [](const QUrl& folder) -> QObject* {
        return new FileListViewModel(folder, std::make_shared<FileSystemRepository>());
    };
    coordinatorServices.folderModels.closeSearch = [](QObject* model) {
        if (auto* folderModel = qobject_cast<FileListViewModel*>(model))
            folderModel->closeSearch();
    };
    m_coordinator = std::make_unique<NavigationCoordinator>(coordinatorServices);
    m_coordinator->setBookmarkScope(m_sessionScope.get());

    ActiveTabView::Environment environment{*m_coordinator, m_services.defaults,
                                           &m_services.store.mainContext(), m_footprints.get()};
    m_paneArea = new PaneLayoutView(
        [environment](PanelID panel) { return new FileListView(panel, environment); },
        *m_coordinator, m_services.defaults, this);
    setCentralWidget(m_paneArea);

    m_services.transferCenter.setFootprints(m_footprints.get());
    // Conflicts, summaries and error notes as sheets over this window; the progress window.
    new TransferNotificationsPresenter(&m_services.transferCenter, this);
    new TransferProgressWindowPresenter(&m_services.transferCenter, this);
    buildRightSidebar();

    connect(m_coordinator.get(), &NavigationCoordinator::activePanelChanged, this,
            &MainWindow::updateTitle);
    connect(m_coordinator.get(), &NavigationCoordinator::autosaveSignatureChanged, this,
            &MainWindow::updateTitle);
    connect(m_coordinator.get(), &NavigationCoordinator::effectiveTitleOverrideChanged, this,
            &MainWindow::updateTitle);

    m_workspaceCommands =
        new MainWindowWorkspaces({*this, *m_coordinator, m_services.workspaces, *m_sessionScope,
                                  m_services.store.mainContext(), m_services.defaults});
    bootstrap();
    m_urlActions = new MainWindowURLActions(*this);
    installCommands();
    m_toolbar = new MainWindowToolbar(*this, *m_router);
    addToolBar(m_toolbar->toolBar());
    updateTitle();
}

MainWindow::~MainWindow()
{
    delete m_paneArea;
    m_paneArea = nullptr;
}

void MainWindow::bootstrap()
{
    TabSessionController::Options options;
    options.isSwitchingWorkspace = [this] { return m_workspaceCommands->isSwitching(); };
    options.scheduleMirror = [this] { m_workspaceCommands->scheduleMirror(); };
    m_session = std::make_unique<TabSessionController>(
        m_services.store.mainContext(), *m_coordinator, m_sessionScope.get(), options);
    m_session->restoreSession();

    const QString startup =
        m_services.defaults.string(QStringLiteral("startupPaneMode"), QStringLiteral("single"));
    PaneStartupMode mode = fromRaw<PaneStartupMode>(startup).value_or(PaneStartupMode::single);
    m_workspaceCommands->beginSwitch();
    const WorkspaceSnapshot record = activeRecord(m_services.workspaces);
    if (holdsNoTab(record)) {
        m_services.workspaces.updateActive(
            WorkspaceSessionBridge::capture(*m_coordinator, mode, record, m_services.defaults));
    } else {
        mode = WorkspaceSessionBridge::restore(record, *m_coordinator, *m_sessionScope,
                                               m_services.store.mainContext(), m_services.defaults);
    }
    setPaneMode(mode);
    m_services.defaults.set(QStringLiteral("sidebarMode"),
                            m_services.defaults.string(QStringLiteral("sidebarStartupMode"),
                                                       QStringLiteral("favorites")));
    m_session->startAutosave();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // URLs that arrived before the window was on screen.
    m_urlActions->processPending();
}

void MainWindow::installCommands()
{
    WindowCommandHooks hooks;
    hooks.paneMode = [this] { return m_paneMode; };
    hooks.setPaneMode = [this](PaneStartupMode mode) { setPaneMode(mode); };
    hooks.workspaces = [this] { return m_services.workspaces.workspaces(); };
    WindowCommandWidgetHooks::fill(hooks, this);
    m_router = std::make_unique<WindowCommandRouter>(
        *m_coordinator,
        WindowCommandRouter::Services{&m_services.defaults, nullptr, m_footprints.get()}, hooks);
    m_router->observeNotifications();
    m_keyFilter = new WindowKeyEventFilter(*m_router, this);
    const TessaplumeCommands::Menus menus =
        TessaplumeCommands::install(*menuBar(), {}, nullptr, &m_services.defaults);
    menuBar()->insertMenu(menus.help->menuAction(),
                          new WorkspaceCommands(m_services.workspaces, this));
}

void MainWindow::setPaneMode(PaneStartupMode mode)
{
    if (mode == m_paneMode && m_paneArea->mode() == mode)
        return;
    m_paneMode = mode;
    m_paneArea->setMode(mode);
    m_workspaceCommands->scheduleMirror();
}

void MainWindow::updateTitle()
{
    if (const auto title = m_coordinator->effectiveTitleOverride(); title && !title->isEmpty()) {
        setWindowTitle(*title);
        return;
    }
    const QUrl folder = m_coordinator->activeURL().adjusted(QUrl::StripTrailingSlash);
    const QString name = folder.fileName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Tessaplume") : name);
}

void MainWindow::buildRightSidebar()
{
    m_rightSidebar = new QDockWidget(this);
    m_rightSidebar->setObjectName(QStringLiteral("rightSidebar"));
    m_rightSidebar->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_rightSidebar->setTitleBarWidget(new QWidget(m_rightSidebar));
    m_rightSidebarTabs = new QTabWidget(m_rightSidebar);
    m_rightSidebarTabs->addTab(new RightSidebarHistoryView(m_footprints.get()),
                               L10n::text("right_sidebar.tab.history"));
    m_rightSidebarTabs->addTab(new TransferQueueSection(&m_services.transferCenter),
                               L10n::text("right_sidebar.tab.queue"));
    m_rightSidebar->setWidget(m_rightSidebarTabs);
    m_rightSidebar->setMinimumWidth(220);
    addDockWidget(Qt::RightDockWidgetArea, m_rightSidebar);
    const QStringList tabs{QStringLiteral("history"), QStringLiteral("queue")};
    m_rightSidebarTabs->setCurrentIndex(std::max<qsizetype>(
        0, tabs.indexOf(m_services.defaults.string(QStringLiteral("rightSidebarSelectedTab")))));
    connect(m_rightSidebarTabs, &QTabWidget::currentChanged, this, [this, tabs](int index) {
        m_services.defaults.set(QStringLiteral("rightSidebarSelectedTab"), tabs.value(index));
    });
    m_rightSidebar->setVisible(m_services.defaults.boolean(QStringLiteral("showRightSidebar")));
}

void MainWindow::toggleRightSidebar()
{
    const bool show = !m_rightSidebar->isVisible();
    m_rightSidebar->setVisible(show);
    m_services.defaults.set(QStringLiteral("showRightSidebar"), show);
}

void MainWindow::showTransferQueue()
{
    const int queue = 1;
    if (m_rightSidebar->isVisible() && m_rightSidebarTabs->currentIndex() == queue) {
        toggleRightSidebar();
        return;
    }
    m_rightSidebarTabs->setCurrentIndex(queue);
    if (!m_rightSidebar->isVisible())
        toggleRightSidebar();
}

void MainWindow::prepareForQuit()
{
    if (m_preparedForQuit)
        return;
    m_preparedForQuit = true;
    m_workspaceCommands->cancelMirror();
    m_session->cancelPendingAutosave();
    m_session->saveSession();
    const WorkspaceSnapshot record = activeRecord(m_services.workspaces);
    if (record.isDefault) {
        m_services.workspaces.updateActive(WorkspaceSessionBridge::capture(
            *m_coordinator, m_paneMode, record, m_services.defaults));
    }
    m_services.workspaces.discardAllSessions();
    m_coordinator->disconnectAllStashedRemotes();
    m_coordinator->disconnectAllLiveRemotes();
    m_sessionScope->releaseAll();
}
