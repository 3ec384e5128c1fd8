/*
 * Keeps the menu bar's and toolbar's actions in step with the window: what is enabled, which view
 * mode is checked, and what undo and redo are called. Signals from the coordinator, clipboard,
 * footprints, undo stack, focus and active tab all end in refresh(), which works everything out
 * again from a new CommandContext instead of patching single actions. The tab, focus and column
 * view being followed can change, so their connections are stored, then cut and remade for the new
 * target. The clipboard's answer is kept between refreshes and must be read before the first one.
 */
#include "App/MainWindowCommandStates.h"

#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/UI/WindowCommandWidgetHooks.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Support/Localization.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileListView.h"
#include "Features/MenuBar/ViewModels/CommandAvailability.h"
#include "Features/Panes/Views/PaneLayoutView.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

namespace {

// Depth first, so nested items come in menu order. The action that opens a submenu is not
// collected itself, only what lies inside it.
void collect(const QMenu& menu, QList<QAction*>& into)
{
    for (QAction* action : menu.actions()) {
        if (const QMenu* submenu = action->menu())
            collect(*submenu, into);
        else if (!action->isSeparator())
            into.append(action);
    }
}

// The View menu's items by the mode they choose; gallery shows as icons.
const char* viewModeItem(FileListViewMode mode)
{
    switch (mode) {
    case FileListViewMode::icon:
    case FileListViewMode::gallery:
        return "menu.view_as_icon";
    case FileListViewMode::list:
        return "menu.view_as_list";
    case FileListViewMode::column:
        return "menu.view_as_column";
    }
    return "";
}

// A file's name in a step's title shows as itself rather than mark a mnemonic.
QString menuText(QString text)
{
    // "R&D" becomes "R&&D", which a menu draws as "R&D"; a single ampersand would vanish and
    // underline the D.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The window must already have its coordinator, undo stack, pane area, menus and toolbar, since
// the first refresh() here reads them. A menu added to the bar later would not refresh on opening.
MainWindowCommandStates::MainWindowCommandStates(MainWindow& window, FootprintsStore& footprints)
    : m_window(window)
    , m_footprints(footprints)
{
    NavigationCoordinator& coordinator = window.coordinator();
    // Connections move to the new active tab before the refresh; otherwise its later changes would
    // go unnoticed.
    const auto refollow = [this] {
        followActiveTab();
        refresh();
    };
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, refollow);
    connect(&coordinator, &NavigationCoordinator::panelTabsChanged, this, refollow);
    connect(&coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this, refollow);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        readClipboard();
        refresh();
    });
    connect(&footprints, &FootprintsStore::footprintsChanged, this,
            &MainWindowCommandStates::refresh);
    // Two loops because the signals in one list must share a type: these carry a bool, the next
    // pair a string. The texts matter too: a second step pushed leaves canUndo true but changes
    // the title.
    for (const auto changed : {&QUndoStack::canUndoChanged, &QUndoStack::canRedoChanged})
        connect(&window.undoStack(), changed, this, &MainWindowCommandStates::refresh);
    for (const auto changed : {&QUndoStack::undoTextChanged, &QUndoStack::redoTextChanged})
        connect(&window.undoStack(), changed, this, &MainWindowCommandStates::refresh);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        followFocus(now);
        refresh();
    });
    // What nothing announces (the app's remote clipboard) is read again when a menu opens.
    for (QAction* top : window.menuBar()->actions()) {
        if (QMenu* menu = top->menu())
            connect(menu, &QMenu::aboutToShow, this, &MainWindowCommandStates::refresh);
    }
    readClipboard();
    followActiveTab();
    refresh();
}

void MainWindowCommandStates::readClipboard()
{
    // Asked when the clipboard changes, not in refresh(), which also runs on each change of
    // selection.
    m_clipboardHoldsItems = FilePasteboardService::shared().currentURLs().has_value();
}

void MainWindowCommandStates::followActiveTab()
{
    // Without this, a tab left behind would still trigger refreshes, and one returned to would
    // trigger several for each change.
    for (const QMetaObject::Connection& connection : std::as_const(m_tabConnections))
        disconnect(connection);
    m_tabConnections.clear();
    const TabStatePtr tab = m_window.coordinator().activeTab();
    if (!tab)
        return;
    const auto update = [this] { refresh(); };
    m_tabConnections << connect(tab.data(), &TabState::historyChanged, this, update)
                     // Queued: the tab's view builds its new presentation on the same signal.
                     << connect(tab.data(), &TabState::viewModeChanged, this, update,
                                Qt::QueuedConnection)
                     << connect(tab.data(), &TabState::remoteBrowserChanged, this, update);
    if (auto* model = qobject_cast<FileListViewModel*>(tab->viewModel())) {
        m_tabConnections << connect(model, &FileListViewModel::selectedItemIDsChanged, this, update)
                         << connect(model, &FileListViewModel::displayItemsChanged, this, update);
    }
}

void MainWindowCommandStates::followFocus(QWidget* focus)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_focusConnections))
        disconnect(connection);
    m_focusConnections =
        WindowCommandWidgetHooks::followTextUndo(focus, this, [this] { refresh(); });
}

// Fields not reached before an early return keep CommandContext's defaults; without a tab, only
// the tab count, back, undo, redo and text editing are filled in.
CommandContext MainWindowCommandStates::readContext() const
{
    const NavigationCoordinator& coordinator = m_window.coordinator();
    const TabStatePtr tab = coordinator.activeTab();
    CommandContext context;
    context.tabCount = int(coordinator.tabs().size());
    context.canGoBack = coordinator.canGoBack();
    context.canUndo = m_footprints.canUndo() || m_window.undoStack().canUndo();
    context.canRedo = m_window.undoStack().canRedo();
    // Only a text field of this window takes the commands over.
    const QWidget* focus = QApplication::focusWidget();
    // With the focus in another window's text field this is false, so undo and redo here still go
    // by this window's own steps.
    context.isEditingText =
        focus && focus->window() == &m_window && WindowCommandWidgetHooks::isEditingText();
    if (context.isEditingText) {
        const WindowCommandWidgetHooks::TextUndo text = WindowCommandWidgetHooks::textUndo(focus);
        context.textCanUndo = text.canUndo;
        context.textCanRedo = text.canRedo;
    }
    if (!tab)
        return context;
    context.canGoForward = !tab->history().forward.isEmpty();
    const auto* model = qobject_cast<FileListViewModel*>(tab->viewModel());
    // No local file list to count here: the selection is left unset rather than 0, and paste and
    // going up are offered without a check.
    if (tab->isRemote() || !model) {
        context.selectionCount = std::nullopt;
        context.canPaste = true;
        context.canGoUp = true;
        return context;
    }
    // "/tmp" can go up, "/" cannot.
    context.canGoUp = tab->history().current.toLocalFile() != QStringLiteral("/");
    context.showsTrash = model->isInTrash();
    context.canPaste = m_clipboardHoldsItems || RemotePasteboard::shared().item().has_value();
    // The column browser acts on its focused column, whose selection is its own.
    const FileListViewModel* target = model;
    // While the column view does not exist yet, target is null and both counts keep their defaults
    // instead of showing the tab model's.
    if (tab->viewMode() == FileListViewMode::column) {
        const ColumnFileView* columns = activeColumns();
        target = columns ? columns->commandModel() : nullptr;
    }
    if (target) {
        context.selectionCount = int(target->selectionCount());
        context.itemCount = int(target->displayItems().size());
    }
    return context;
}

// Null when the active panel is not a file list, has no tab view, or that view has no columns;
// callers must check.
ColumnFileView* MainWindowCommandStates::activeColumns() const
{
    const auto* panel = qobject_cast<FileListView*>(
        m_window.paneArea().panel(m_window.coordinator().activePanel()));
    const ActiveTabView* tabView = panel ? panel->activeTabView() : nullptr;
    return tabView ? tabView->columnView() : nullptr;
}

void MainWindowCommandStates::followColumns()
{
    // Compared on every refresh, since the tab's view can replace its columns; the same view keeps
    // its existing connection.
    ColumnFileView* columns = activeColumns();
    if (columns == m_followedColumns)
        return;
    disconnect(m_columnsConnection);
    m_followedColumns = columns;
    if (columns)
        m_columnsConnection = connect(columns, &ColumnFileView::commandModelChanged, this,
                                      &MainWindowCommandStates::refresh);
}

// Gathered anew on each call, so actions added later are included. One that sits in both a menu
// and the toolbar comes twice, which is harmless as refresh() sets the same values again.
QList<QAction*> MainWindowCommandStates::commands() const
{
    QList<QAction*> found;
    for (QAction* top : m_window.menuBar()->actions()) {
        if (const QMenu* menu = top->menu())
            collect(*menu, found);
    }
    found << m_window.toolbar().toolBar()->actions();
    return found;
}

void MainWindowCommandStates::refresh()
{
    followColumns();
    const CommandContext context = readContext();
    const TabStatePtr tab = m_window.coordinator().activeTab();
    // Without a tab, the list item is the one checked.
    const QString shownMode =
        QString::fromLatin1(viewModeItem(tab ? tab->viewMode() : FileListViewMode::list));
    for (QAction* action : commands()) {
        const QString id = action->objectName();
        // Availability is tested first, so an id that follows the context never has its check set
        // here. Ids matching neither test keep their state.
        if (CommandAvailability::followsContext(id))
            action->setEnabled(CommandAvailability::isAvailable(id, context));
        else if (id.startsWith(QStringLiteral("menu.view_as_")))
            action->setChecked(id == shownMode);
        // A separate test, not a further else, so that undo and redo can get both an enabled state
        // and a title.
        if (id == QLatin1String("menu.undo"))
            action->setText(undoTitle(context));
        else if (id == QLatin1String("menu.redo"))
            action->setText(redoTitle(context));
    }
}

QString MainWindowCommandStates::undoTitle(const CommandContext& context) const
{
    // Named after what Undo takes back, in the order it looks (see WindowCommandRouter).
    QString step;
    // Left empty on purpose: while text is edited the plain title shows, even if a footprint could
    // be undone.
    if (context.isEditingText) {
    } else if (const std::optional<QUuid> top = m_footprints.topUndoableID()) {
        // Only the id of the top footprint is known, so its title is looked up; with no match the
        // title stays plain.
        for (const Footprint& footprint : m_footprints.footprints()) {
            if (footprint.id == *top)
                step = footprint.title;
        }
    } else if (m_window.undoStack().canUndo()) {
        step = m_window.undoStack().undoText();
    }
    return menuText(step.isEmpty() ? L10n::text("menu.undo")
                                   : L10n::format(QStringLiteral("menu.undo_named %@"), {step}));
}

QString MainWindowCommandStates::redoTitle(const CommandContext& context) const
{
    // Footprints play no part in redo; with nothing to redo the stack's text is empty and the
    // plain title shows.
    const QString step = context.isEditingText ? QString() : m_window.undoStack().redoText();
    return menuText(step.isEmpty() ? L10n::text("menu.redo")
                                   : L10n::format(QStringLiteral("menu.redo_named %@"), {step}));
}
