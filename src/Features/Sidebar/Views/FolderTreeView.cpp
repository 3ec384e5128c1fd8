#include "Features/Sidebar/Views/FolderTreeView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/NavigationHistory.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/Sidebar/ViewModels/FolderTreeModel.h"
#include "Features/Sidebar/ViewModels/FolderTreeNode.h"
#include "Infrastructure/FileSystem/MountedVolumes.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <QHeaderView>
#include <QPointer>
#include <QtConcurrent>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString lastComponent(const QUrl& url)
{
    return url.path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
}

} // namespace

FolderTreeView::FolderTreeView(FolderTreeViewServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    if (!m_services.volumes)
        m_services.volumes = [] { return MountedVolumes::urls(); };
    if (!m_services.cloudProviders)
        m_services.cloudProviders = &SystemFolderURLs::cloudStorageProviders;
    if (!m_services.makeVolumeMonitor)
        m_services.makeVolumeMonitor = [] { return std::make_unique<VolumeMonitor>(); };

    setObjectName(QStringLiteral("folderTree"));
    m_model = new FolderTreeModel(this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setIndentation(12);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!m_services.defaults)
        m_services.defaults = &UserDefaults::standard();
    applyLook();
    // The settings window changes them while the tree is shown.
    connect(m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == Setting::sidebarTreeFontSize.key || key == Setting::sidebarTreeRowPadding.key)
            applyLook();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(m_tree);

    connect(m_model, &FolderTreeModel::rootsChanged, this, &FolderTreeView::syncRoots);
    connect(m_model, &FolderTreeModel::nodeChanged, this, &FolderTreeView::syncNode);
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (!m_syncing)
            if (FolderTreeNode* node = m_nodes.value(item))
                m_model->setExpanded(node, true);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (!m_syncing)
            if (FolderTreeNode* node = m_nodes.value(item))
                m_model->setExpanded(node, false);
    });
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        FolderTreeNode* node = m_nodes.value(item);
        if (!node)
            return;
        if (m_services.coordinator)
            m_services.coordinator->navigate(node->url());
        m_model->toggle(node);
    });

    if (NavigationCoordinator* coordinator = m_services.coordinator) {
        connect(coordinator, &NavigationCoordinator::activePanelChanged, this,
                &FolderTreeView::followActiveFolder);
        connect(coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this,
                &FolderTreeView::followActiveFolder);
        connect(coordinator, &NavigationCoordinator::autosaveSignatureChanged, this,
                &FolderTreeView::followActiveFolder);
    }

    rebuildRoots();
    m_volumeMonitor = m_services.makeVolumeMonitor();
    m_volumeMonitor->setOnChange([this] { rebuildRoots(); });
    m_volumeMonitor->start();
    if (m_services.coordinator) {
        m_lastActiveURL = m_services.coordinator->activeURL();
        m_model->setTarget(m_lastActiveURL);
        scheduleScroll(m_lastActiveURL);
    }
}

FolderTreeView::~FolderTreeView()
{
    m_volumeMonitor->stop();
    // The nodes tell this view when they go; let them go while it is still whole.
    delete m_model;
}

void FolderTreeView::applyLook()
{
    const UserDefaults& defaults = *m_services.defaults;
    QFont font = m_tree->font();
    font.setPointSizeF(UserSetting::number(Setting::sidebarTreeFontSize, defaults));
    m_tree->setFont(font);
    const int padding =
        static_cast<int>(UserSetting::number(Setting::sidebarTreeRowPadding, defaults));
    m_tree->setStyleSheet(
        QStringLiteral("QTreeWidget::item { padding-top: %1px; padding-bottom: %1px; }")
            .arg(padding));
}

void FolderTreeView::rebuildRoots()
{
    m_model->rebuildRoots(m_services.volumes(), m_providers);
    // The providers come from the clients' files: read on a worker, then the roots again.
    QtConcurrent::run(BlockingWorkPool::instance(), m_services.cloudProviders)
        .then(MainThread::continuationContext(),
              [self = QPointer<FolderTreeView>(this)](const QList<QUrl>& providers) {
                  if (!self || providers == self->m_providers)
                      return;
                  self->m_providers = providers;
                  self->m_model->rebuildRoots(self->m_services.volumes(), providers);
              });
}

QTreeWidgetItem* FolderTreeView::itemFor(const QUrl& url) const
{
    const QUrl wanted = NavigationHistory::standardized(url);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        if (NavigationHistory::standardized(it.key()->url()) == wanted)
            return it.value();
    }
    return nullptr;
}

QTreeWidgetItem* FolderTreeView::makeItem(FolderTreeNode* node)
{
    auto* item = new QTreeWidgetItem;
    m_items.insert(node, item);
    m_nodes.insert(item, node);
    connect(node, &QObject::destroyed, this, [this, node] {
        if (QTreeWidgetItem* item = m_items.take(node))
            m_nodes.remove(item);
    });
    return item;
}

void FolderTreeView::syncRoots()
{
    m_syncing = true;
    QList<QTreeWidgetItem*> roots;
    for (FolderTreeNode* node : m_model->rootNodes()) {
        QTreeWidgetItem* item = m_items.value(node);
        if (item) {
            const int index = m_tree->indexOfTopLevelItem(item);
            if (index >= 0)
                m_tree->takeTopLevelItem(index);
        } else {
            item = makeItem(node);
        }
        roots.append(item);
    }
    // Rows whose volume went away.
    while (m_tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* gone = m_tree->takeTopLevelItem(0);
        m_items.remove(m_nodes.take(gone));
        delete gone;
    }
    m_tree->addTopLevelItems(roots);
    m_syncing = false;
    for (FolderTreeNode* node : m_model->rootNodes())
        syncNode(node);
}

void FolderTreeView::fillChildren(FolderTreeNode* node, QTreeWidgetItem* item)
{
    const QList<QTreeWidgetItem*> old = item->takeChildren();
    for (QTreeWidgetItem* child : old) {
        if (FolderTreeNode* childNode = m_nodes.value(child);
            childNode && node->children().contains(childNode))
            continue;
        m_items.remove(m_nodes.take(child));
        delete child;
    }
    auto statusLine = [&](const char* key) {
        auto* line = new QTreeWidgetItem(item, {L10n::text(key)});
        line->setFlags(Qt::NoItemFlags);
        QFont font = line->font(0);
        font.setPointSizeF(font.pointSizeF() * 0.85);
        line->setFont(0, font);
    };
    if (node->isLoading()) {
        statusLine("sidebar.tree.loading");
        return;
    }
    if (!node->children().isEmpty()) {
        for (FolderTreeNode* child : node->children()) {
            QTreeWidgetItem* childItem = m_items.value(child);
            if (!childItem)
                childItem = makeItem(child);
            item->addChild(childItem);
            syncNode(child);
        }
        return;
    }
    if (node->isLoaded())
        statusLine("sidebar.tree.empty");
}

void FolderTreeView::syncNode(FolderTreeNode* node)
{
    QTreeWidgetItem* item = m_items.value(node);
    if (!item)
        return;
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    item->setText(0, m_model->displayName(node));
    item->setIcon(0, SymbolIcon::icon(node->iconSymbol()));
    item->setChildIndicatorPolicy(node->isExpandable()
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    const bool target = m_model->isTarget(node);
    QColor mark = palette().color(QPalette::PlaceholderText);
    mark.setAlphaF(0.22f);
    item->setBackground(0, target ? QBrush(mark) : QBrush());
    item->setData(0, Qt::UserRole, target);
    const char* hint = !node->isExpandable() ? "sidebar.tree.a11y.leaf"
                       : node->isExpanded()  ? "sidebar.tree.a11y.collapse"
                                             : "sidebar.tree.a11y.expand";
    item->setData(0, Qt::AccessibleDescriptionRole, L10n::text(hint));
    fillChildren(node, item);
    item->setExpanded(node->isExpanded());
    m_syncing = wasSyncing;
}

void FolderTreeView::followActiveFolder()
{
    if (!m_services.coordinator)
        return;
    const QUrl active = m_services.coordinator->activeURL();
    if (m_lastActiveURL == active)
        return;
    m_lastActiveURL = active;
    m_model->setTarget(active);
    for (FolderTreeNode* node : m_model->rootNodes())
        syncNode(node);
    scheduleScroll(active);
}

void FolderTreeView::scheduleScroll(const std::optional<QUrl>& target)
{
    const quint64 generation = ++m_scrollGeneration;
    m_scrollAttempts = 0;
    if (!target)
        return;
    const QUrl standardized = NavigationHistory::standardized(*target);
    AppLog::action(LogCategory::sidebar,
                   QStringLiteral("tree scroll→target: '%1'").arg(lastComponent(standardized)));
    scrollAttempt(generation, 0, standardized);
}

void FolderTreeView::scrollAttempt(quint64 generation, int index, const QUrl& target)
{
    if (index >= m_services.scrollDelaysMs.size())
        return;
    QTimer::singleShot(m_services.scrollDelaysMs[index], this, [this, generation, index, target] {
        if (generation != m_scrollGeneration)
            return;
        ++m_scrollAttempts;
        if (QTreeWidgetItem* item = itemFor(target))
            m_tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
        scrollAttempt(generation, index + 1, target);
    });
}
