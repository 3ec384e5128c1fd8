#include "App/MainWindowToolbar.h"

#include "App/MainWindowRemoteTabs.h"

#include "Common/UI/ScreenPlacement.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/FixedShortcuts.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/BookmarkBarGlyph.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Support/Localization.h"
#include "Features/Panes/Views/PaneModeIcon.h"
#include "Features/Panes/Views/PaneModePopover.h"
#include "Features/Transfers/Views/TransferQueueButton.h"
#include "Features/Workspaces/Views/WorkspaceDeckPopover.h"

#include <QActionGroup>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace {

QIcon themed(const char* name)
{
    return SymbolIcon::themed(QString::fromLatin1(name));
}

// The style's chevrons of the toolbar's overflow button in `color`: the style draws them dark
// whatever the palette, which a dark toolbar all but hides.
void tintOverflowButton(QToolBar& bar, const QColor& color)
{
    auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    if (!overflow)
        return;
    QPixmap pixmap = bar.style()
                         ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar)
                         .pixmap(overflow->iconSize(), bar.devicePixelRatioF());
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    overflow->setIcon(QIcon(pixmap));
}

// The title key also names the action, by which the window's command states find it.
template <typename Slot>
QAction* addCommand(QToolBar* bar, const QIcon& icon, const char* titleKey, Slot&& slot)
{
    QAction* action = bar->addAction(icon, L10n::text(titleKey), std::forward<Slot>(slot));
    action->setObjectName(QString::fromLatin1(titleKey));
    return action;
}

// The folders selected in the active panel (in the column browser, its selected folder), as the
// context menu's Add to Deck takes them; empty when no folder is selected.
QList<QUrl> selectedFolders(const NavigationCoordinator& coordinator)
{
    const TabStatePtr tab = coordinator.activeTab();
    const auto* model = tab ? qobject_cast<const FileListViewModel*>(tab->viewModel()) : nullptr;
    if (!model)
        return {};
    QList<QUrl> folders;
    if (model->isColumnSelectionActive()) {
        if (const auto& item = model->columnSelectedItem(); item && item->isDirectory)
            folders << item->url();
        return folders;
    }
    // One pass over the listing: a lookup per selected URL would walk it once for each.
    if (model->selectionCount() == 0)
        return folders;
    const bool all = model->selectsWholeListing();
    const FileItemUrlSet wanted(all ? QSet<QUrl>() : model->selectedItemIDs());
    for (const FileItem& item : model->displayItems()) {
        if (item.isDirectory && (all || wanted.contains(item)))
            folders << item.url();
    }
    return folders;
}

} // namespace

MainWindowToolbar::MainWindowToolbar(MainWindow& window, WindowCommandRouter& router)
    : QObject(&window)
    , m_window(window)
    , m_router(router)
{
    m_toolBar = new QToolBar(&window);
    m_toolBar->setObjectName(QStringLiteral("mainToolbar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    NavigationCoordinator& coordinator = window.coordinator();

    m_back = addCommand(m_toolBar, themed("go-previous"), "toolbar.back",
                        [&coordinator] { coordinator.goBack(); });
    m_back->setShortcut(FixedShortcuts::key(FixedCommand::goBack));
    m_forward = addCommand(m_toolBar, themed("go-next"), "toolbar.forward",
                           [&coordinator] { coordinator.goForward(); });
    m_forward->setShortcut(FixedShortcuts::key(FixedCommand::goForward));
    m_toolBar->addSeparator();

    struct Command {
        const char* key;
        const char* icon;
        const QString& name;
    };
    const Command commands[] = {
        {"toolbar.copy", "edit-copy", NotificationName::tessaplumeFileCopy},
        {"toolbar.paste", "edit-paste", NotificationName::tessaplumeFilePaste},
        {"toolbar.duplicate", "edit-copy", NotificationName::tessaplumeFileDuplicate},
        {"toolbar.new_folder", "folder-new", NotificationName::tessaplumeFileNewFolder},
    };
    for (const Command& command : commands) {
        QAction* action =
            addCommand(m_toolBar, themed(command.icon), command.key,
                       [this, name = command.name] { m_router.postPanelCommand(name); });
        action->setToolTip(L10n::text(command.key));
    }
    // Compare fills in the one selected item, if exactly one is selected.
    addCommand(m_toolBar, SymbolIcon::icon(QStringLiteral("square.split.2x1")), "toolbar.compare",
               [this] { m_window.showCompareWindow(); })
        ->setToolTip(L10n::text("toolbar.compare"));
    addCommand(m_toolBar, themed("document-send"), "toolbar.share", [this] {
        m_router.postPanelCommand(NotificationName::tessaplumeFileShare);
    })->setToolTip(L10n::text("toolbar.share"));
    addCommand(m_toolBar, themed("edit-undo"), "toolbar.undo", [this] { m_router.performUndo(); });
    addCommand(m_toolBar, themed("user-trash"), "toolbar.move_to_trash",
               [this] { m_router.postPanelCommand(NotificationName::tessaplumeFileMoveToTrash); });
    m_toolBar->addSeparator();

    m_deckToggle = addCommand(m_toolBar, QIcon(), "toolbar.toggle_tessaplume",
                              [this] { m_window.setDeckBandShown(!m_window.isDeckBandShown()); });
    m_deckToggle->setShortcut(FixedShortcuts::key(FixedCommand::toggleDeck));

    QAction* addToDeck = m_addToDeck =
        addCommand(m_toolBar, QIcon(), "toolbar.add_to_tessaplume", [this, &coordinator] {
                       const QList<QUrl> folders = selectedFolders(coordinator);
                       if (folders.isEmpty())
                           m_window.deck().addURL(coordinator.activeURL(), nullptr);
                       else
                           m_window.deck().addURLs(folders, nullptr);
                   });
    addToDeck->setToolTip(L10n::text("toolbar.add_to_tessaplume"));

    m_paneButton = new QToolButton(m_toolBar);
    m_paneButton->setObjectName(QStringLiteral("toolbar.toggle_panes"));
    m_paneButton->setToolTip(L10n::text("toolbar.toggle_panes"));
    m_paneButton->setText(L10n::text("toolbar.toggle_panes"));
    connect(m_paneButton, &QToolButton::clicked, this, &MainWindowToolbar::showPaneModes);
    m_toolBar->addWidget(m_paneButton);

    m_workspaceButton = new QToolButton(m_toolBar);
    m_workspaceButton->setObjectName(QStringLiteral("toolbar.workspaces"));
    m_workspaceButton->setIcon(themed("preferences-desktop-display"));
    m_workspaceButton->setText(L10n::text("menu.workspace"));
    m_workspaceButton->setToolTip(L10n::text("workspace.deck.help"));
    connect(m_workspaceButton, &QToolButton::clicked, this, &MainWindowToolbar::showWorkspaces);
    m_toolBar->addWidget(m_workspaceButton);

    QAction* quickLook =
        addCommand(m_toolBar, themed("document-preview"), "toolbar.quick_look",
                   [this] { m_router.postPanelCommand(NotificationName::tessaplumeQuickLook); });
    quickLook->setShortcuts(FixedShortcuts::keys(FixedCommand::quickLookButton));

    m_viewModes = new QActionGroup(this);
    struct Mode {
        const char* icon;
        const char* title;
        FileListViewMode mode;
    };
    const Mode modes[] = {{"view-list-icons", "toolbar.view_mode.icon", FileListViewMode::icon},
                          {"view-list-details", "toolbar.view_mode.list", FileListViewMode::list},
                          {"view-list-tree", "toolbar.view_mode.column", FileListViewMode::column}};
    for (const Mode& mode : modes) {
        QAction* action = addCommand(m_toolBar, themed(mode.icon), mode.title,
                                     [&coordinator, chosen = mode.mode] {
                                         const TabStatePtr tab = coordinator.activeTab();
                                         if (tab && tab->viewMode() != chosen)
                                             tab->setViewMode(chosen);
                                     });
        action->setCheckable(true);
        action->setData(int(mode.mode));
        action->setToolTip(L10n::text("toolbar.view_mode"));
        m_viewModes->addAction(action);
    }

    addCommand(m_toolBar, SymbolIcon::icon(QStringLiteral("network")),
               "toolbar.new_remote_connection",
               [this] { m_window.remoteTabs().showNewConnectionSheet(); })
        ->setToolTip(L10n::text("toolbar.new_remote_connection"));
    addCommand(m_toolBar, themed("utilities-terminal"), "toolbar.open_in_terminal",
               [this] { m_router.openTerminalAtActiveFolder(); });
    addCommand(m_toolBar, themed("edit-find"), "toolbar.search",
               [this] { m_router.postPanelCommand(NotificationName::tessaplumeToggleSearch); });

    auto* queueButton = new TransferQueueButton(
        &window.transferCenter(), [this] { m_window.showTransferQueue(); }, m_toolBar);
    queueButton->setObjectName(QStringLiteral("toolbar.transfer_queue"));
    m_toolBar->addWidget(queueButton);
    addCommand(m_toolBar, themed("view-right-new"), "toolbar.toggle_right_sidebar",
               [this] { m_window.toggleRightSidebar(); });

    const auto refresh = [this] {
        refreshNavigation();
        refreshViewMode();
    };
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, refresh);
    connect(&coordinator, &NavigationCoordinator::autosaveSignatureChanged, this, refresh);
    connect(&coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this, refresh);
    connect(&window, &MainWindow::paneModeChanged, this, &MainWindowToolbar::refreshNavigation);
    refresh();
    refreshSymbols();
    m_toolBar->installEventFilter(this);
}

void MainWindowToolbar::followActiveRemoteBrowser()
{
    // A remote tab keeps its back stack in its browser, which the tab's history does not mirror.
    disconnect(m_remoteBrowserConnection);
    disconnect(m_remoteTabConnection);
    const TabStatePtr tab = m_window.coordinator().activeTab();
    if (!tab)
        return;
    m_remoteTabConnection = connect(tab.data(), &TabState::remoteBrowserChanged, this,
                                    &MainWindowToolbar::refreshNavigation);
    if (auto* browser = qobject_cast<RemoteBrowserViewModel*>(tab->remoteBrowser())) {
        m_remoteBrowserConnection =
            connect(browser, &RemoteBrowserViewModel::backStackChanged, this,
                    [this] { m_back->setEnabled(m_window.coordinator().canGoBack()); });
    }
}

void MainWindowToolbar::refreshNavigation()
{
    followActiveRemoteBrowser();
    NavigationCoordinator& coordinator = m_window.coordinator();
    m_back->setEnabled(coordinator.canGoBack());
    const TabStatePtr tab = coordinator.activeTab();
    m_forward->setEnabled(tab && !tab->history().forward.isEmpty());
    m_paneButton->setIcon(PaneModeIcon::icon(m_window.paneMode(),
                                             m_toolBar->palette().color(QPalette::ButtonText),
                                             m_toolBar->devicePixelRatioF()));
}

void MainWindowToolbar::refreshSymbols()
{
    const QColor text = m_toolBar->palette().color(QPalette::ButtonText);
    m_deckToggle->setIcon(BookmarkBarGlyph::tinted(BookmarkBarGlyph::Badge::none, 20, text));
    m_addToDeck->setIcon(BookmarkBarGlyph::tinted(BookmarkBarGlyph::Badge::add, 20, text));
    m_paneButton->setIcon(
        PaneModeIcon::icon(m_window.paneMode(), text, m_toolBar->devicePixelRatioF()));
    tintOverflowButton(*m_toolBar, text);
}

bool MainWindowToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_toolBar && event->type() == QEvent::PaletteChange)
        refreshSymbols();
    return QObject::eventFilter(watched, event);
}

void MainWindowToolbar::refreshViewMode()
{
    const TabStatePtr tab = m_window.coordinator().activeTab();
    FileListViewMode shown = tab ? tab->viewMode() : FileListViewMode::list;
    if (shown == FileListViewMode::gallery)
        shown = FileListViewMode::icon;
    for (QAction* action : m_viewModes->actions())
        action->setChecked(action->data().toInt() == int(shown));
}

void MainWindowToolbar::showPaneModes()
{
    auto* popover = new PaneModePopover(
        m_window.paneMode(),
        [this](PaneStartupMode mode) {
            m_window.setPaneMode(mode);
            refreshNavigation();
            if (auto* open = m_toolBar->findChild<PaneModePopover*>())
                open->close();
        },
        {}, m_toolBar);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    ScreenPlacement::showPopupBelow(*popover, *m_paneButton);
}

void MainWindowToolbar::showWorkspaces()
{
    const WorkspaceStore& store = m_window.workspaceStore();
    // Every command closes the list after posting its notification.
    auto open = std::make_shared<QPointer<WorkspaceDeckPopover>>();
    auto* popover = new WorkspaceDeckPopover(
        store.workspaces(), store.activeWorkspaceID(),
        [open] {
            if (*open)
                (*open)->close();
        },
        m_toolBar);
    *open = popover;
    popover->setAttribute(Qt::WA_DeleteOnClose);
    ScreenPlacement::showPopupBelow(*popover, *m_workspaceButton);
}
