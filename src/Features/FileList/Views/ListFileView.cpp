#include "Features/FileList/Views/ListFileView.h"

#include "Common/UI/ColorHex.h"
#include "Common/UI/TableFirstResponderBridge.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/PanelItemCallbacks.h"
#include "Features/PanelMenu/Views/PanelMenuPerformer.h"
#include "Features/PathBar/ViewModels/SpringLoadController.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

std::optional<QColor> settingColor(const UserDefaults& defaults, const SettingDescriptor& setting)
{
    const QString raw = UserSetting::text(setting, defaults);
    return raw == QStringLiteral("system") ? std::nullopt : ColorHex::colorFromHex(raw);
}

const QStringList& watchedKeys()
{
    static const QStringList keys{
        Setting::filePanelBackgroundColor.key, Setting::filePanelZebraColor.key,
        Setting::filePanelForegroundColor.key, Setting::listNameColumnAutoWidth.key};
    return keys;
}

} // namespace

ListFileView::ListFileView(FileListViewModel& model, PanelID panel,
                           NavigationCoordinator& coordinator, UserDefaults& defaults,
                           QWidget* parent)
    : QWidget(parent)
    , m_model(&model)
    , m_panel(panel)
    , m_coordinator(coordinator)
    , m_defaults(defaults)
{
    m_springLoad = new SpringLoadController(std::chrono::milliseconds(500), this);
    m_focusBridge = new TableFirstResponderBridge(this);
    rebuildTable();

    m_optionsButton = new QToolButton(this);
    m_optionsButton->setObjectName(QStringLiteral("viewOptionsButton"));
    m_optionsButton->setAutoRaise(true);
    m_optionsButton->setText(QStringLiteral("☰"));
    m_optionsButton->setIcon(QIcon::fromTheme(QStringLiteral("view-more-horizontal")));
    m_optionsButton->setToolTip(L10n::text("filelist.view_options.help"));
    connect(m_optionsButton, &QToolButton::clicked, this, [this] {
        QMenu* menu = makeViewOptionsMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_optionsButton->mapToGlobal(QPoint(0, m_optionsButton->height())));
    });

    const auto queueRefresh = [this] { refresh(); };
    connect(&model, &FileListViewModel::displayItemsChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::selectedItemIDsChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::visibleColumnsChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::sortDescriptorChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::renamingItemIDChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::revealItemRequestChanged, this, queueRefresh);
    connect(&model, &FileListViewModel::currentURLChanged, this, queueRefresh);
    connect(&coordinator, &NavigationCoordinator::columnOrderChanged, this, [this](PanelID p) {
        if (p == m_panel)
            refresh();
    });
    connect(&coordinator, &NavigationCoordinator::columnWidthsChanged, this, [this](PanelID p) {
        if (p == m_panel)
            refresh();
    });
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this,
            &ListFileView::followActivePanel);
    connect(&defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == Setting::filePanelFontSize.key || key == Setting::appFontFamily.key)
            rebuildTable();
        else if (key == Setting::showFolderSizesInList.key)
            applyFolderSizeSetting();
        else if (watchedKeys().contains(key))
            refresh();
    });
    QTimer::singleShot(0, this, [this] {
        followActivePanel();
        applyFolderSizeSetting();
    });
}

ListFileView::~ListFileView() = default;

double ListFileView::fontSize() const
{
    return UserSetting::number(Setting::filePanelFontSize, m_defaults);
}

FileTableView::Inputs ListFileView::inputs() const
{
    FileTableView::Inputs in;
    const FileListViewModel& model = *m_model;
    in.items = model.displayItems();
    in.selectsWholeListing = model.selectsWholeListing();
    if (!in.selectsWholeListing)
        in.selection = model.selectedItemIDs();
    in.sortDescriptor = model.sortDescriptor();
    const FileTableColumns::Layout layout = FileTableColumns::layoutFor(
        model.visibleColumns(), m_coordinator.columnOrder(m_panel), model.showsTrash());
    in.visibleColumns = layout.visible;
    in.columnOrder = layout.order;
    in.columnWidths = m_coordinator.columnWidths(m_panel);
    in.rowHeight = int(fontSize() + 14);
    in.currentFolder = model.currentURL();
    in.renamingItemID = model.renamingItemID();
    in.renameDraft = model.renameDraft();
    if (const auto& reveal = model.revealItemRequest())
        in.revealRequest = FileTableView::RevealRequest{reveal->url, reveal->token};
    in.background = settingColor(m_defaults, Setting::filePanelBackgroundColor);
    in.zebra = settingColor(m_defaults, Setting::filePanelZebraColor);
    in.foreground = settingColor(m_defaults, Setting::filePanelForegroundColor);
    in.autoSizeNameColumn = UserSetting::flag(Setting::listNameColumnAutoWidth, m_defaults);
    in.nameColumnFontSize = fontSize();
    in.fontFamily = UserSetting::text(Setting::appFontFamily, m_defaults);
    in.showsItemFolders = model.search().isActive();
    return in;
}

FileTableView::Callbacks ListFileView::callbacks()
{
    FileTableView::Callbacks c;
    QPointer<FileListViewModel> model = m_model;
    const PanelID panel = m_panel;
    NavigationCoordinator* coordinator = &m_coordinator;
    PanelItemCallbacks::make(model, m_coordinator, panel, *m_springLoad).assignTo(c);
    c.onSortChange = [model](const FileListSortDescriptor& sort) {
        if (model && model->sortDescriptor() != sort)
            model->applySortDescriptor(sort);
    };
    c.onColumnOrderChange = [coordinator, panel](const QList<FileListColumn>& order) {
        coordinator->setColumnOrder(order, panel);
    };
    c.onColumnWidthChange = [coordinator, panel](const ColumnWidths& widths) {
        coordinator->setColumnWidths(widths, panel);
    };
    c.onHideColumn = [model](FileListColumn column) {
        if (model)
            model->toggleColumn(column);
    };
    c.onCloudBadgeClick = [model](const FileItem& item) {
        if (model)
            model->downloadCloudItem(item);
        return true;
    };
    c.contextMenuProvider = [this] { return makeContextMenu(); };
    return c;
}

void ListFileView::rebuildTable()
{
    if (!m_model)
        return;
    delete m_table;
    m_table = new FileTableView(inputs(), callbacks(), this);
    m_focusBridge->setTableView(m_table);
    m_focusBridge->observeWindowIfNeeded();
    m_table->setGeometry(rect());
    m_table->show();
    if (m_optionsButton)
        m_optionsButton->raise();
    followActivePanel();
}

void ListFileView::refresh()
{
    // Several model changes in one turn end in one pass over the table.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        if (m_model && m_table)
            m_table->apply(inputs());
    });
}

void ListFileView::followActivePanel()
{
    const bool active = m_coordinator.activePanel() == m_panel;
    const bool wasActive = m_focusBridge->shouldEnforceFocus();
    m_focusBridge->setShouldEnforceFocus(active);
    if (!active && wasActive)
        m_focusBridge->resignFocus();
    if (m_table && active && isVisible())
        m_table->setFocus(Qt::OtherFocusReason);
}

void ListFileView::applyFolderSizeSetting()
{
    if (!m_model)
        return;
    if (UserSetting::flag(Setting::showFolderSizesInList, m_defaults))
        m_model->recomputeFolderSizesIfEnabled();
    else
        m_model->cancelFolderSizes();
}

void ListFileView::resizeEvent(QResizeEvent*)
{
    if (m_table)
        m_table->setGeometry(rect());
    const int rowHeight = int(fontSize() + 14);
    m_optionsButton->adjustSize();
    m_optionsButton->move(width() - m_optionsButton->width() - 8,
                          (rowHeight - m_optionsButton->height()) / 2);
    m_optionsButton->raise();
}

QMenu* ListFileView::makeViewOptionsMenu()
{
    auto* menu = new QMenu(this);
    menu->addSection(L10n::text("filelist.view_options.columns_section"));
    QPointer<FileListViewModel> model = m_model;
    for (FileListColumn column : FileListColumns::toggleable()) {
        QAction* action = menu->addAction(FileTableColumns::title(column), [model, column] {
            if (model)
                model->toggleColumn(column);
        });
        action->setCheckable(true);
        action->setChecked(m_model->visibleColumns().contains(column));
    }
    menu->addSection(L10n::text("filelist.view_options.sort_section"));
    const FileListSortDescriptor sort = m_model->sortDescriptor();
    QList<FileListColumn> sortable = FileListColumns::allCases();
    if (m_model->showsTrash())
        sortable += FileListColumns::trashColumns();
    for (FileListColumn column : std::as_const(sortable)) {
        QString title = FileTableColumns::title(column);
        if (column == sort.column)
            title += sort.ascending ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        QAction* action =
            menu->addAction(title.replace(u'&', QStringLiteral("&&")), [model, column] {
                if (model)
                    model->setSort(column);
            });
        action->setCheckable(true);
        action->setChecked(column == sort.column);
    }
    menu->addSeparator();
    // Totals of whole folders cost a walk of each tree, so they are the user's choice.
    QAction* sizes = menu->addAction(L10n::text("filelist.view_options.folder_sizes"), [this] {
        UserSetting::set(Setting::showFolderSizesInList,
                         !UserSetting::flag(Setting::showFolderSizesInList, m_defaults),
                         m_defaults);
    });
    sizes->setObjectName(QStringLiteral("filelist.view_options.folder_sizes"));
    sizes->setCheckable(true);
    sizes->setChecked(UserSetting::flag(Setting::showFolderSizesInList, m_defaults));
    menu->addSeparator();
    menu->addAction(L10n::text("filelist.view_options.reset"), [this, model] {
        if (!model)
            return;
        model->setVisibleColumns({FileListColumn::name, FileListColumn::modified,
                                  FileListColumn::size, FileListColumn::kind});
        model->applySortDescriptor({FileListColumn::name, true});
        m_coordinator.setColumnOrder(FileListColumns::allCases(), m_panel);
    });
    return menu;
}

QMenu* ListFileView::makeContextMenu()
{
    if (!m_model)
        return nullptr;
    const auto presentation = m_model->search().isActive()
                                  ? MenuContext::Presentation::searchResults
                                  : MenuContext::Presentation::table;
    MenuSelection selection;
    selection.listing = m_model->displayItems();
    selection.wholeListing = m_model->selectsWholeListing();
    if (!selection.wholeListing)
        selection.ids = m_model->selectedItemIDs();
    // The table's selected rows find the items without a pass over the folder, while the table
    // shows the model's listing; where they disagree with the model's selection, the model's
    // wins. Taken as ranges, so a select-all costs one.
    if (m_table && m_table->tableModel().items().constData() == selection.listing.constData()) {
        for (const QItemSelectionRange& range : m_table->selectionModel()->selection())
            selection.rows.emplace_back(range.top(), range.bottom());
    }
    return PanelMenuPerformer::menu(presentation, std::move(selection), *m_model, m_coordinator,
                                    m_panel, m_defaults, this);
}
