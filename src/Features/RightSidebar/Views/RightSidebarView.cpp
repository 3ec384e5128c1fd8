/*
 * Builds a bar of three tab buttons over a stack of three pages and keeps both in step with a
 * stored setting. A click only writes the setting; the settings signal then switches the page.
 * Signals from the active tab's model lead to `refreshInfo`, which collects the selection, hands
 * it to one of two loaders when its URLs changed, and redraws the info tab. While the view is
 * hidden the loaders are empty and refreshes are ignored. The environment holds references, so the
 * objects behind them must outlive the view.
 */
#include "Features/RightSidebar/Views/RightSidebarView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileProperties/ViewModels/FilePropertiesLoader.h"
#include "Features/History/Views/RightSidebarHistoryView.h"
#include "Features/RightSidebar/ViewModels/SelectionStatsLoader.h"
#include "Features/RightSidebar/Views/RightSidebarAppearance.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Features/Transfers/Views/TransferQueueBadge.h"
#include "Features/Transfers/Views/TransferQueueSection.h"
#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/FileAttributesService.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const QString selectedTabKey = Setting::rightSidebarSelectedTab.key;
// The order is fixed: positions 0, 1 and 2 are also the page indexes that `showSelectedTab` uses.
const QStringList tabKeys{QStringLiteral("info"), QStringLiteral("history"),
                          QStringLiteral("queue")};

// Null both without an active tab and when the tab's view model is of another type, so callers
// must check the result.
FileListViewModel* activeModel(const NavigationCoordinator& coordinator)
{
    const TabStatePtr tab = coordinator.activeTab(coordinator.activePanel());
    return tab ? qobject_cast<FileListViewModel*>(tab->viewModel()) : nullptr;
}

// The same items in the same order; a shared list (a select-all taken again) at no cost.
bool sameURLs(const QList<FileItem>& a, const QList<FileItem>& b)
{
    if (a.size() != b.size())
        return false;
    // Implicitly shared lists keep one buffer until one of them is written to, so with equal sizes
    // the same pointer proves the same content without visiting an item.
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.cbegin(), a.cend(), b.cbegin(),
                      [](const FileItem& x, const FileItem& y) { return x.hasSameUrl(y); });
}

} // namespace

RightSidebarView::RightSidebarView(Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
    , m_loader(new FilePropertiesLoader(FileAttributesService::shared(),
                                        DirectorySizeService::shared(), this))
    , m_statsLoader(new SelectionStatsLoader(DirectorySizeService::shared(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 6, 14, 6);
    barLayout->setSpacing(4);
    barLayout->addWidget(
        tabButton(tabKeys[0], QStringLiteral("info.circle"), "right_sidebar.tab.info"));
    barLayout->addWidget(tabButton(tabKeys[1], QStringLiteral("clock.arrow.circlepath"),
                                   "right_sidebar.tab.history"));
    QToolButton* queue =
        tabButton(tabKeys[2], QStringLiteral("arrow.left.arrow.right"), "right_sidebar.tab.queue");
    barLayout->addWidget(queue);
    barLayout->addStretch(1);
    m_badge = new TransferQueueBadge(queue);
    layout->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    layout->addWidget(line);

    m_pages = new QStackedWidget(this);
    auto* scroll = new QScrollArea(m_pages);
    // The info tab takes the width of the viewport; with the horizontal scroll bar off, content of
    // a fixed larger width could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_info = new RightSidebarInfoTab(*m_loader, *m_statsLoader, environment.defaults, scroll);
    scroll->setWidget(m_info);
    // Pages go in the order of `tabKeys`; inserting one elsewhere would make `showSelectedTab`
    // open the wrong page.
    m_pages->addWidget(scroll);
    m_pages->addWidget(new RightSidebarHistoryView(environment.footprints, m_pages));
    m_pages->addWidget(new TransferQueueSection(&environment.transferCenter, m_pages));
    layout->addWidget(m_pages, 1);

    // The one route by which a tab change reaches the pages, so a change of the setting made
    // outside this view switches the tab as well.
    connect(&environment.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == selectedTabKey)
            showSelectedTab();
        if (RightSidebarAppearance::affects(key))
            RightSidebarAppearance::apply(*this, m_environment.defaults);
    });
    RightSidebarAppearance::apply(*this, environment.defaults);
    NavigationCoordinator& coordinator = environment.coordinator;
    // The selection of whichever model is active now, in every presentation (the column browser
    // keeps its own); the links move with the active tab.
    const auto followModel = [this] {
        // Old links go first: otherwise a tab left behind would still trigger refreshes, and
        // repeated calls for the same model would stack duplicate connections.
        for (const QMetaObject::Connection& link : std::as_const(m_selectionLinks))
            disconnect(link);
        m_selectionLinks.clear();
        if (FileListViewModel* model = activeModel(m_environment.coordinator)) {
            for (auto signal : {&FileListViewModel::selectedItemIDsChanged,
                                &FileListViewModel::displayItemsChanged,
                                &FileListViewModel::columnSelectedItemChanged,
                                &FileListViewModel::isColumnSelectionActiveChanged})
                m_selectionLinks << connect(model, signal, this, &RightSidebarView::refreshInfo);
        }
        refreshInfo();
    };
    connect(&coordinator, &NavigationCoordinator::activePanelChanged, this, followModel);
    connect(&coordinator, &NavigationCoordinator::autosaveSignatureChanged, this, followModel);
    connect(&environment.transferCenter, &TransferCenter::jobsChanged, this,
            &RightSidebarView::updateBadge);
    // This wires the first model, but its refresh returns early because the view is not visible
    // yet; the first load comes from `showEvent`.
    followModel();
    showSelectedTab();
    updateBadge();
}

QToolButton* RightSidebarView::tabButton(const QString& key, const QString& symbol,
                                         const char* labelKey)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setIcon(SymbolIcon::icon(symbol));
    button->setFixedSize(30, 24);
    button->setToolTip(L10n::text(QString::fromLatin1(labelKey)));
    button->setAccessibleName(button->toolTip());
    button->setProperty("tabKey", key);
    connect(button, &QToolButton::clicked, this,
            [this, key] { m_environment.defaults.set(selectedTabKey, key); });
    m_buttons << button;
    return button;
}

QString RightSidebarView::selectedTab() const
{
    return UserSetting::text(Setting::rightSidebarSelectedTab, m_environment.defaults);
}

void RightSidebarView::showSelectedTab()
{
    const QString tab = selectedTab();
    // Any value but history and queue shows the info content; only a known key lights a button.
    m_pages->setCurrentIndex(tab == tabKeys[1] ? 1 : tab == tabKeys[2] ? 2 : 0);
    for (QToolButton* button : m_buttons)
        button->setChecked(button->property("tabKey").toString() == tab);
}

QList<FileItem> RightSidebarView::selectedItems() const
{
    const FileListViewModel* model = activeModel(m_environment.coordinator);
    if (!model)
        return {};
    // An active column selection decides alone: if it holds no item the result is empty, and the
    // list's own selection is not consulted.
    if (model->isColumnSelectionActive()) {
        if (const std::optional<FileItem>& item = model->columnSelectedItem())
            return {*item};
        return {};
    }
    // Returning the listing itself shares its buffer, which lets `sameURLs` settle a later
    // comparison by pointer.
    if (model->selectsWholeListing())
        return model->displayItems();
    if (model->selectionCount() == 0)
        return {};
    const QSet<QUrl>& ids = model->selectedItemIDs();
    // Positions first: a select-all then shares the listing instead of copying every item.
    const QList<FileItem>& listed = model->displayItems();
    std::vector<qsizetype> positions;
    // The selection may name items that are not listed, so the smaller count bounds the matches: 5
    // ids against 3 rows reserve 3 places.
    positions.reserve(std::min(ids.size(), listed.size()));
    const FileItemUrlSet wanted(ids);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        if (wanted.contains(listed.at(i)))
            positions.push_back(i);
    }
    if (qsizetype(positions.size()) == listed.size())
        return listed;
    QList<FileItem> selected;
    selected.reserve(qsizetype(positions.size()));
    // Positions ascend, so the result follows the display order; the set of ids has no order of
    // its own.
    for (qsizetype i : positions)
        selected << listed.at(i);
    return selected;
}

void RightSidebarView::showEvent(QShowEvent* event)
{
    // Qt marks the widget visible before it sends this event, so the guard in `refreshInfo` lets
    // the call through, and the selection forgotten on hiding makes the loaders start again.
    QWidget::showEvent(event);
    refreshInfo();
}

void RightSidebarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden inspector reads nothing and previews nothing; showing it starts afresh.
    m_loaded.reset();
    // An empty selection clears both loaders. `m_loaded` stays unset rather than holding an empty
    // list, so the next refresh loads even if nothing is selected.
    refreshLoaders({});
    m_info->showSelection({}, nullptr, 0);
}

void RightSidebarView::refreshInfo()
{
    // Model signals still arrive while the view is hidden; nothing needs to be remembered here
    // because `showEvent` refreshes again.
    if (!isVisible())
        return;
    const QList<FileItem> selected = selectedItems();
    // Loaders follow the selection whichever tab is shown; the same selection reloads nothing.
    if (!m_loaded || !sameURLs(*m_loaded, selected)) {
        m_loaded = selected;
        refreshLoaders(selected);
    }
    // Runs even when the loaders were left alone: `sameURLs` compares only URLs, so the items'
    // other data or the model may have changed.
    m_info->showSelection(selected, activeModel(m_environment.coordinator), height());
}

void RightSidebarView::refreshLoaders(const QList<FileItem>& selected)
{
    // At most one loader has work: two or more items go to the statistics, exactly one to the
    // properties, and none to neither. The other is always given an empty load so that it drops
    // the previous selection.
    if (selected.size() >= 2) {
        m_statsLoader->load(selected);
        m_loader->load(std::nullopt);
        return;
    }
    m_statsLoader->load({});
    m_loader->load(selected.isEmpty() ? std::nullopt : std::optional(selected.first().url()));
}

void RightSidebarView::updateBadge()
{
    // The text is set and the size adjusted before the move, since the position depends on the new
    // width. The right edge ends 2 pixels beyond the parent's: a badge 16 wide on the 30 wide
    // button goes to x = 30 - 16 + 2 = 16.
    const qsizetype jobs = m_environment.transferCenter.jobs().size();
    m_badge->setVisible(jobs > 0);
    m_badge->setText(QString::number(jobs));
    m_badge->adjustSize();
    if (auto* queue = qobject_cast<QWidget*>(m_badge->parent()))
        m_badge->move(queue->width() - m_badge->width() + 2, -2);
}
