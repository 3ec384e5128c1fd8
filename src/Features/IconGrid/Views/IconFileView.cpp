/*
 * Connects one panel's file model, the window's coordinator and the user settings to an icon grid.
 * State runs one way: a change signal ends in refresh(), which waits for the next turn of the
 * event loop and then has the grid apply a fresh snapshot from inputs(). What the user does in the
 * grid comes back through the callbacks handed over once at construction. The model is held weakly
 * and may go away first, whereas the coordinator and the settings are plain references and must
 * outlive the view.
 */
#include "Features/IconGrid/Views/IconFileView.h"

#include "Common/UI/ColorHex.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/PanelItemCallbacks.h"
#include "Features/PanelMenu/Views/PanelMenuPerformer.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/Thumbnails/IconThumbnailProvider.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

IconFileView::IconFileView(FileListViewModel& model, PanelID panel,
                           NavigationCoordinator& coordinator, UserDefaults& defaults,
                           double iconSize, QWidget* parent, IconThumbnailProvider* thumbnails)
    : QWidget(parent)
    , m_model(&model)
    , m_panel(panel)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
    , m_iconSize(iconSize)
{
    // Must exist before the grid is made, since callbacks() dereferences it.
    m_springLoad = new SpringLoadController(std::chrono::milliseconds(500), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new IconCollectionView(
        inputs(), callbacks(), thumbnails ? *thumbnails : IconThumbnailProvider::shared(), this);
    layout->addWidget(m_grid);
    setFocusProxy(m_grid);

    // One user action can fire several of these signals; refresh() folds them into one update.
    const auto queueRefresh = [this] { refresh(); };
    connect(&model, &FileListViewModel::displayItemsChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::selectedItemIDsChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::renamingItemIDChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::renameDraftChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::revealItemRequestChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::currentURLChanged, this, queueRefresh);
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, [this] {
        // The panel that becomes active takes the keyboard from wherever it was.
        if (m_coordinator.activePanel() == m_panel && isVisible())
            m_grid->setFocus(Qt::OtherFocusReason);
        // Runs for the panel that loses the active state too, since inputs() carries
        // isActivePanel.
        refresh();
    });
    // Matched by key, so that unrelated settings don't cause an update; these are the four that
    // inputs() reads.
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == Setting::filePanelFontSize.key || key == Setting::filePanelForegroundColor.key
            || key == Setting::filePanelBackgroundColor.key || key == Setting::appFontFamily.key)
            refresh();
    });
}

void IconFileView::setIconSize(double iconSize)
{
    if (m_iconSize == iconSize)
        return;
    m_iconSize = iconSize;
    refresh();
}

// Takes a full snapshot, not a difference. It dereferences the model unchecked, so a caller has to
// know that the model is alive, as the constructor and refresh() do.
IconCollectionView::Inputs IconFileView::inputs() const
{
    IconCollectionView::Inputs in;
    const FileListViewModel& model = *m_model;
    in.items = model.displayItems();
    in.selectsWholeListing = model.selectsWholeListing();
    // With the whole listing selected the ID set stays empty and the flag alone stands for it, so
    // a reader of the inputs has to look at the flag first.
    if (!in.selectsWholeListing)
        in.selection = model.selectedItemIDs();
    in.iconSize = m_iconSize;
    in.fontSize = UserSetting::number(Setting::filePanelFontSize, m_defaults);
    in.fontFamily = UserSetting::text(Setting::appFontFamily, m_defaults);
    in.currentFolder = model.currentURL();
    in.isActivePanel = m_coordinator.activePanel() == m_panel;
    in.foreground =
        ColorHex::colorFromHex(UserSetting::text(Setting::filePanelForegroundColor, m_defaults));
    in.background =
        ColorHex::colorFromHex(UserSetting::text(Setting::filePanelBackgroundColor, m_defaults));
    in.renamingItemID = model.renamingItemID();
    in.renameDraft = model.renameDraft();
    if (const auto& reveal = model.revealItemRequest())
        in.reveal = IconCollectionView::RevealRequest{reveal->url, reveal->token};
    return in;
}

IconCollectionView::Callbacks IconFileView::callbacks()
{
    IconCollectionView::Callbacks c;
    QPointer<FileListViewModel> model = m_model;
    const PanelID panel = m_panel;
    NavigationCoordinator* coordinator = &m_coordinator;
    PanelItemCallbacks::make(model, m_coordinator, panel, *m_springLoad).assignTo(c);
    c.onActivatePanel = [coordinator, panel] {
        if (coordinator->activePanel() != panel)
            coordinator->setActivePanel(panel);
    };
    c.contextMenuProvider = [this] { return makeContextMenu(); };
    return c;
}

QMenu* IconFileView::makeContextMenu()
{
    if (!m_model)
        return nullptr;
    const auto presentation = m_model->search().isActive()
                                  ? MenuContext::Presentation::searchResults
                                  : MenuContext::Presentation::iconGrid;
    // The grid holds no rows to hand over: the items are found off the main thread.
    MenuSelection selection{m_model->displayItems(), {}, {}, m_model->selectsWholeListing()};
    // Same split as in inputs(): the IDs are filled in only when the flag doesn't already cover
    // them.
    if (!selection.wholeListing)
        selection.ids = m_model->selectedItemIDs();
    return PanelMenuPerformer::menu(presentation, std::move(selection), *m_model, m_coordinator,
                                    m_panel, m_defaults, this);
}

void IconFileView::refresh()
{
    // Three changes in one turn give one apply(): the first sets the flag and starts the timer,
    // the other two return here.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the grid is updated, so a change that apply() itself causes queues
        // another round instead of being lost. With this view as the timer's context, nothing runs
        // after its destruction.
        m_refreshQueued = false;
        if (m_model && m_grid)
            m_grid->apply(inputs());
    });
}
