/*
 * Shows a column of sections made from settings, saved models and stores, and replaces the whole
 * column when one of these changes. Change signals lead to scheduleRebuild(), which merges them
 * into one rebuild() on a later turn of the event loop; that runs the build method of each visible
 * section in the stored order. Rows act by posting notifications or calling the coordinator and
 * the models, not by editing the column. An open menu or a running drag holds rebuilds back
 * through interactionChanged(). A second mode swaps the column for a folder tree.
 */
#include "Features/Sidebar/Views/SidebarView.h"

#include "Common/UI/AppFont.h"
#include "Common/UI/EmptyTrashConfirmation.h"
#include "Common/UI/ElidedLabel.h"
#include "Common/UI/FavoriteIconView.h"
#include "Common/UI/FolderTagTint.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Domain/Models/FolderDisplayName.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/SmartFolder.h"
#include "Domain/Models/StandardTag.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Features/Sidebar/ViewModels/LocationIDRegistry.h"
#include "Features/Sidebar/ViewModels/RecentFolderReachability.h"
#include "Common/UI/ToolbarImageBackgroundView.h"
#include "Features/Sidebar/ViewModels/SidebarChromeStyle.h"
#include "Features/Sidebar/ViewModels/SidebarDragPayload.h"
#include "Features/Sidebar/ViewModels/SidebarDropHighlight.h"
#include "Features/Sidebar/ViewModels/SidebarFavoriteInsertInfo.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
#include "Features/Sidebar/ViewModels/SidebarListMove.h"
#include "Features/Sidebar/ViewModels/SidebarMode.h"
#include "Features/Sidebar/ViewModels/SidebarReorderDropInfo.h"
#include "Features/Sidebar/ViewModels/SidebarSectionOrder.h"
#include "Features/Sidebar/Views/CollapsibleSectionHeader.h"
#include "Features/Sidebar/Views/FavoritesEndDropZone.h"
#include "Features/Sidebar/Views/FolderTreeView.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Infrastructure/FileSystem/TrashListing.h"
#include "Infrastructure/FileSystem/VolumeMonitor.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"

#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include <QClipboard>
#include <QFileIconProvider>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The array's order is the order of the rows. The same string is the row's title, the key for its
// colour and the tag name sent with the search, so changing an entry changes all three.
const QString tagNames[] = {QStringLiteral("Red"),    QStringLiteral("Orange"),
                            QStringLiteral("Yellow"), QStringLiteral("Green"),
                            QStringLiteral("Blue"),   QStringLiteral("Purple"),
                            QStringLiteral("Gray")};

// Draws at twice the resolution for sharp edges on dense screens, while the painter still works in
// logical units. With size 12 the pixmap holds 24 by 24 pixels and the circle is 8 units wide,
// with 2 units of margin on each side.
QPixmap dotPixmap(const QColor& color, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return pixmap;
}

QString byteCount(qint64 bytes)
{
    return DataSizeText::format(bytes);
}

QString recentTitle(const QString& path)
{
    return FolderDisplayName::of(QUrl::fromLocalFile(path));
}

} // namespace

// Fills in a default for several services the caller left out, then builds models, widgets and
// connections. The defaults and the notification centre must be settled first, because the models
// below take them by reference. The model context gets no fallback and must be given; the
// workspace store, coordinator and transfer centre may be null and are tested before connecting.
SidebarView::SidebarView(SidebarViewServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    if (!m_services.defaults)
        m_services.defaults = &UserDefaults::standard();
    if (!m_services.center)
        m_services.center = &NotificationCenter::defaultCenter();
    if (!m_services.recentFolders)
        m_services.recentFolders = &RecentFoldersStore::shared();
    if (!m_services.removeSecret)
        m_services.removeSecret = [](const QString& account) { KeychainHelper::remove(account); };
    if (!m_services.eject)
        m_services.eject = [](const QUrl& url) { return VolumeMonitor::eject(url); };
    if (!m_services.showEjectError) {
        // open() returns at once, so a failed eject does not block the caller; the box deletes
        // itself when closed. Plain text keeps a volume name or system message that contains
        // markup from being rendered as such.
        m_services.showEjectError = [this](const QString& title, const QString& message) {
            auto* box =
                new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, this);
            box->setTextFormat(Qt::PlainText);
            box->button(QMessageBox::Ok)->setText(L10n::text("common.ok"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        };
    }
    if (!m_services.makeVolumeMonitor)
        m_services.makeVolumeMonitor = [] { return std::make_unique<VolumeMonitor>(); };
    if (!m_services.findReachableFolders)
        m_services.findReachableFolders = &RecentFolderReachability::check;

    setObjectName(QStringLiteral("sidebar"));
    setMinimumWidth(200);
    setMaximumWidth(340);
    m_resolver = std::make_unique<SidebarFavoriteResolver>();
    m_favorites = std::make_unique<SidebarFavoritesModel>(
        *m_services.modelContext, *m_services.defaults, *m_resolver, *m_services.center);
    m_locations = new SidebarLocationsModel(*m_services.defaults, m_services.locationSources, this);
    // Two separate marks: rows watch this one and section headers the other, so dragging a section
    // does not draw insertion lines among the rows, nor the reverse.
    m_rowDropTarget = new SidebarDropHighlight(this);
    m_sectionDropTarget = new SidebarDropHighlight(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    layout->addWidget(m_stack, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    auto* footer = new QWidget(this);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setSpacing(8);
    m_modeButton = new QToolButton(footer);
    m_modeButton->setObjectName(QStringLiteral("sidebarModeButton"));
    m_modeButton->setAutoRaise(true);
    m_modeButton->setCheckable(true);
    m_modeButton->setIcon(SymbolIcon::icon(QStringLiteral("list.bullet.indent")));
    m_modeButton->setFixedSize(24, 22);
    m_modeButton->setToolTip(L10n::text("sidebar.toggle_tree_mode"));
    // The click only writes the opposite mode to the settings. The view switches when the settings
    // report the change, so a click and a change made elsewhere take the same path. The current
    // mode is read from the settings rather than from the button, whose checked state has already
    // flipped by now; applyMode() then sets it to match.
    connect(m_modeButton, &QToolButton::clicked, this, [this] {
        const SidebarMode mode =
            sidebarModeFromRawOrDefault(m_services.defaults->string(SidebarModeSetting::key));
        m_services.defaults->set(
            SidebarModeSetting::key,
            rawName(mode == SidebarMode::tree ? SidebarMode::favorites : SidebarMode::tree));
    });
    footerLayout->addWidget(m_modeButton);
    footerLayout->addStretch(1);
    layout->addWidget(footer);

    // Settings are matched by the start of their key, so a new setting that the rows read must
    // begin with one of these prefixes or be added here, or its change will not show until
    // something else causes a rebuild. The collapsed keys of the sections begin with "sidebar",
    // and that is how a click on a header comes to fold its section.
    connect(m_services.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == SidebarModeSetting::key)
            applyMode();
        if (key.startsWith(QLatin1String("sidebar")) || key.startsWith(QLatin1String("show"))
            || key.startsWith(QLatin1String("toolbarBackground")) || key == AppFont::familyKey) {
            scheduleRebuild();
            applyBackgroundImage();
            update();
        }
    });
    m_background = new ToolbarImageBackgroundView(this);
    applyBackgroundImage();
    connect(m_services.modelContext, &ModelContext::saved, this, [this] { scheduleRebuild(); });
    if (m_services.workspaceStore) {
        connect(m_services.workspaceStore, &WorkspaceStore::workspacesChanged, this,
                &SidebarView::scheduleRebuild);
        connect(m_services.workspaceStore, &WorkspaceStore::activeWorkspaceIDChanged, this,
                &SidebarView::scheduleRebuild);
    }
    // Not a plain rebuild: a new entry has no probe answer yet and would count as missing, so the
    // paths are probed first and the rebuild follows the answers.
    connect(m_services.recentFolders, &RecentFoldersStore::entriesChanged, this,
            [this] { refreshReachableRecentPaths(); });
    if (m_services.coordinator) {
        connect(m_services.coordinator, &NavigationCoordinator::activePanelChanged, this,
                &SidebarView::scheduleRebuild);
        connect(m_services.coordinator, &NavigationCoordinator::panelActiveTabIDChanged, this,
                &SidebarView::scheduleRebuild);
        connect(m_services.coordinator, &NavigationCoordinator::autosaveSignatureChanged, this,
                &SidebarView::scheduleRebuild);
    }
    connect(m_locations, &SidebarLocationsModel::changed, this, &SidebarView::scheduleRebuild);
    // A copy, move or delete changes what is free on the volumes it touched.
    if (m_services.transferCenter)
        connect(m_services.transferCenter, &TransferCenter::jobsChanged, this,
                &SidebarView::scheduleVolumeRefresh);
    // Drop delegates post to the centre rather than call the view. The payload is checked by the
    // handler. Both observers are registered under this view, which lets the destructor remove
    // them together.
    m_services.center->addObserver(NotificationName::tessaplumeSidebarReorderDrop, this,
                                   [this](const Notification& n) { handleReorderDrop(n.object); });
    m_services.center->addObserver(
        NotificationName::tessaplumeSidebarFavoriteInsert, this,
        [this](const Notification& n) { handleFavoriteInsert(n.object); });

    // Created before applyMode() runs below, because that call starts or stops it according to the
    // mode.
    m_volumeMonitor = m_services.makeVolumeMonitor();
    // A recent folder on a volume that comes back shows again without waiting for a visit.
    m_volumeMonitor->setOnChange([this] {
        m_locations->refreshVolumes();
        refreshReachableRecentPaths();
    });
    // The first rebuild is a direct call, so the column exists when the constructor returns. The
    // probe started just before it answers later, so recent folders normally join in a second
    // rebuild.
    applyMode();
    m_locations->refreshVolumes();
    refreshReachableRecentPaths();
    rebuild();
}

SidebarView::~SidebarView()
{
    // The centre can outlive the view, and the registered closures hold a raw pointer to it.
    m_services.center->removeObservers(this);
}

QList<SidebarSection> SidebarView::orderedSections() const
{
    return SidebarSectionOrder::ordered(m_services.defaults->string(SidebarSectionOrder::key));
}

// Decides whether a section is built at all, header included; folding is a separate matter handled
// in the build methods. Favorites have no switch and show even when empty. Remote connections
// depend only on there being one, smart folders on both a setting and a saved folder, and a failed
// fetch hides either section instead of failing the rebuild.
bool SidebarView::isSectionVisible(SidebarSection section) const
{
    const UserDefaults& defaults = *m_services.defaults;
    switch (section) {
    case SidebarSection::workspaces:
        // The null test also protects buildWorkspaces(), which uses the store without checking it.
        return m_services.workspaceStore
               && UserSetting::flag(Setting::showWorkspacesSection, defaults);
    case SidebarSection::favorites:
        return true;
    case SidebarSection::remoteConnections:
        try {
            return !m_services.modelContext->fetch<RemoteConnection>().isEmpty();
        } catch (const AppError&) {
            return false;
        }
    case SidebarSection::locations:
        return UserSetting::flag(Setting::showLocationsSection, defaults);
    case SidebarSection::recentFolders:
        // One showable entry is enough. A path without an answer reads as missing, so the section
        // stays hidden until the first probe has finished.
        for (const RecentFolderEntry& entry : m_services.recentFolders->entries()) {
            if (isShownRecentKind(m_recentPathKinds.value(entry.path, PathProbe::Kind::missing)))
                return true;
        }
        return false;
    case SidebarSection::tags:
        return UserSetting::flag(Setting::showTagsSection, defaults);
    case SidebarSection::smartFolders:
        try {
            return UserSetting::flag(Setting::showSmartFoldersSection, defaults)
                   && !m_services.modelContext->fetch<SmartFolder>().isEmpty();
        } catch (const AppError&) {
            return false;
        }
    }
    return false;
}

// Walks the same order and applies the same test as rebuild(), so the result is the section at the
// top of the column, or nothing if none is visible.
std::optional<SidebarSection> SidebarView::firstVisibleSection() const
{
    for (SidebarSection section : orderedSections()) {
        if (isSectionVisible(section))
            return section;
    }
    return std::nullopt;
}

namespace {

// The pause before paths that gave no answer are asked again. The probe repeats at this pace for
// as long as one of them stays silent.
constexpr std::chrono::seconds kRecheckSilentPaths{5};

} // namespace

// A folder that does not answer still counts as shown: its mount may only be slow, and dropping
// the row would make it vanish and come back. Such rows carry a note instead.
bool SidebarView::isShownRecentKind(PathProbe::Kind kind)
{
    return kind == PathProbe::Kind::folder || kind == PathProbe::Kind::notAnswering;
}

// Probes the stored paths away from this call and rebuilds when the answers arrive. The returned
// future lets a caller wait until the answers have been applied or dropped.
QFuture<void> SidebarView::refreshReachableRecentPaths()
{
    QStringList paths;
    for (const RecentFolderEntry& entry : m_services.recentFolders->entries())
        paths.append(entry.path);
    // Each call takes a new number, and only the latest may deliver. If call 4 is still waiting on
    // a slow mount when call 5 starts, the answers of 4 find the member at 5 and are dropped, so
    // an old result cannot overwrite a newer one.
    const quint64 generation = ++m_reachabilityGeneration;
    // The continuation is given the main thread's context because it changes members that the
    // widgets are built from. It holds a QPointer, since the view may be destroyed while the probe
    // runs.
    return MainThread::relay(m_services.findReachableFolders(paths)).then(
        MainThread::continuationContext(),
        [self = QPointer<SidebarView>(this), generation](const PathProbe::Answers& found) {
            if (!self || generation != self->m_reachabilityGeneration)
                return;
            // Replaces the whole map, so answers for entries that have left the store disappear
            // with it.
            self->m_recentPathKinds = found;
            // A silent mount may come back: ask again a little later.
            if (std::find(found.cbegin(), found.cend(), PathProbe::Kind::notAnswering)
                != found.cend())
                QTimer::singleShot(kRecheckSilentPaths, self,
                                   [self] { self->refreshReachableRecentPaths(); });
            self->scheduleRebuild();
        });
}

// Merges a burst of change signals into one rebuild: three signals sent while one event is handled
// set the flag once and start a single zero-length timer. The delay also lets the handler of a
// clicked row finish before its column is replaced.
void SidebarView::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before the rebuild, not after, so a change signalled during it can schedule
        // another.
        m_rebuildScheduled = false;
        rebuild();
    });
}

// The same merging as scheduleRebuild(), with a flag of its own. The mode is tested when the timer
// fires, so a switch to the tree in between skips the refresh; applyMode() makes up for it on the
// way back.
void SidebarView::scheduleVolumeRefresh()
{
    if (m_volumeRefreshScheduled)
        return;
    m_volumeRefreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_volumeRefreshScheduled = false;
        // The tree lists volumes of its own; the locations show only in the sections.
        if (m_stack->currentWidget() == m_scroll)
            m_locations->refreshVolumes();
    });
}

void SidebarView::rebuildNow()
{
    // Skips the timer but not the guard inside rebuild(): during a menu or a drag the work is
    // still put off.
    rebuild();
}

// Counts open menus and running drags, which overlap if one starts inside another. If a volume is
// mounted while a menu is open, the depth is 1 and rebuild() only notes the request; when the menu
// closes, the depth returns to 0 and one rebuild is scheduled. Every true must be matched by a
// false, or the column would stay frozen.
void SidebarView::interactionChanged(bool started)
{
    m_interactionDepth += started ? 1 : -1;
    if (m_interactionDepth == 0 && m_rebuildDeferred) {
        m_rebuildDeferred = false;
        scheduleRebuild();
    }
}

// Brings the stacked page, the button and the volume monitor in line with the stored mode. It may
// be called again without a mode change: an existing tree is then reused.
void SidebarView::applyMode()
{
    const bool tree =
        sidebarModeFromRawOrDefault(m_services.defaults->string(SidebarModeSetting::key))
        == SidebarMode::tree;
    m_modeButton->setChecked(tree);
    if (tree) {
        // The tree is built on first use. It gets the monitor factory rather than this view's
        // monitor, which is stopped below while the tree is showing.
        if (!m_tree) {
            FolderTreeViewServices treeServices;
            treeServices.coordinator = m_services.coordinator;
            treeServices.defaults = m_services.defaults;
            treeServices.volumes = m_services.locationSources.volumes;
            treeServices.cloudProviders = m_services.locationSources.cloudProviders;
            treeServices.makeVolumeMonitor = m_services.makeVolumeMonitor;
            m_tree = new FolderTreeView(treeServices, m_stack);
            m_stack->addWidget(m_tree);
        }
        m_stack->setCurrentWidget(m_tree);
        if (m_volumeMonitor)
            m_volumeMonitor->stop();
        return;
    }
    m_stack->setCurrentWidget(m_scroll);
    if (m_tree) {
        // The tree's state lives only while it is shown.
        m_stack->removeWidget(m_tree);
        // Deleted later, so that a signal or event of the tree still being handled can finish.
        // Clearing the pointer makes the next switch build a new tree.
        m_tree->deleteLater();
        m_tree = nullptr;
    }
    if (m_volumeMonitor) {
        m_volumeMonitor->start();
        // Volumes may have come or gone while the monitor was stopped, so the list is read afresh.
        m_locations->refreshVolumes();
    }
}

bool SidebarView::isCollapsed(const QString& key) const
{
    // The fallback is false, so a section whose key was never stored starts unfolded.
    return m_services.defaults->boolean(key, false);
}

double SidebarView::rowPadding() const
{
    return UserSetting::number(Setting::sidebarRowPadding, *m_services.defaults);
}

// Builds a complete new column off screen and swaps it in at the end. No row is updated in place,
// so code outside must not keep row pointers across event loop turns. It also runs in tree mode,
// which keeps the hidden column current for the switch back.
void SidebarView::rebuild()
{
    // Replacing the column now would destroy a row whose menu or drag is still running in a nested
    // event loop. The request is remembered, and interactionChanged() picks it up.
    if (m_interactionDepth > 0) {
        m_rebuildDeferred = true;
        return;
    }
    auto* container = new QWidget;
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // Reset for each column, so its top header gets the small fixed gap instead of the gap between
    // sections.
    m_firstHeaderBuilt = false;
    for (SidebarSection section : orderedSections()) {
        if (isSectionVisible(section))
            buildSection(section, column);
    }
    column->addStretch(1);
    // The rows stay where they were: a rebuild comes with every mount, save and folder change,
    // and a column that jumped back to the top would put another row under the pointer.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Taken out first because setWidget() would delete the old column on the spot. deleteLater()
    // lets a row whose handler led here return before it is destroyed.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(container);
    // The scroll bar limits the value to its range, so a column that became shorter ends up at its
    // new end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    // The scroll area turns filling on; the sidebar's colour and picture lie beneath.
    container->setAutoFillBackground(false);
    m_sections = container;
    if (const auto style = SidebarChromeStyle::fromDefaults(*m_services.defaults);
        style.foreground) {
        // Set on the container, from which the rows inherit it. The highlight of the active row
        // takes its fill from WindowText as well and so follows the chosen colour; subtitles use
        // PlaceholderText, which is not set here.
        QPalette palette = container->palette();
        palette.setColor(QPalette::WindowText, *style.foreground);
        palette.setColor(QPalette::Text, *style.foreground);
        container->setPalette(palette);
    }
}

// Wraps each section in a box of its own, named after the section, so it can be found by object
// name. The build method adds the header first and returns early if the section is folded, which
// leaves a box holding just that header.
void SidebarView::buildSection(SidebarSection section, QVBoxLayout* into)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("section.") + rawName(section));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    switch (section) {
    case SidebarSection::workspaces:
        buildWorkspaces(layout);
        break;
    case SidebarSection::favorites:
        // Must come before the rows are built, so that favorites added by the seeding already show
        // in this column.
        m_favorites->seedSystemFavoritesIfNeeded();
        buildFavorites(layout);
        break;
    case SidebarSection::remoteConnections:
        buildRemoteConnections(layout);
        break;
    case SidebarSection::locations:
        buildLocations(layout);
        break;
    case SidebarSection::recentFolders:
        buildRecentFolders(layout);
        break;
    case SidebarSection::tags:
        buildTags(layout);
        break;
    case SidebarSection::smartFolders:
        buildSmartFolders(layout);
        break;
    }
    into->addWidget(box);
}

// Makes the header row that folds its section and serves as both handle and target when sections
// are reordered. `trailing` may be null; otherwise the row takes ownership of it. The returned row
// has no parent until the caller adds it to a layout.
SidebarRow* SidebarView::makeHeader(SidebarSection section, const QString& title,
                                    const QString& collapsedKey, QWidget* trailing)
{
    auto* header = new CollapsibleSectionHeader(title, isCollapsed(collapsedKey));
    auto* row = new SidebarRow(header);
    row->setInteractionCallback([this](bool started) { interactionChanged(started); });
    row->setObjectName(QStringLiteral("header.") + rawName(section));
    // Sections are set apart by twice the row padding: a padding of 3 gives 6 pixels above this
    // header. The topmost header gets 4 whatever the setting.
    const int top = m_firstHeaderBuilt ? static_cast<int>(2 * rowPadding()) : 4;
    m_firstHeaderBuilt = true;
    row->setPadding(14, top, 14, 4);
    if (trailing)
        row->addTrailingWidget(trailing);
    connect(row, &SidebarRow::hoverChanged, header, &CollapsibleSectionHeader::setHovering);
    // A click toggles the header, the header reports its new state, and the handler below stores
    // it. The section's rows change only with the rebuild that the stored setting causes.
    connect(row, &SidebarRow::clicked, header, &CollapsibleSectionHeader::toggle);
    connect(header, &CollapsibleSectionHeader::collapsedToggled, this,
            [this, collapsedKey](bool collapsed) {
                m_services.defaults->set(collapsedKey, collapsed);
            });
    // Sections have names, while drop marks work with ids. The same id stands for this section
    // each time, so the mark still matches after a rebuild.
    row->setInsertionMark(m_sectionDropTarget, SidebarSections::reorderUUID(section));
    const QString raw = rawName(section);
    row->setDragPayload([raw] { return SidebarDragPayload::sectionMimeData(raw); });
    row->setDropDelegate(
        SidebarDropDelegate::sectionHeader(section, *m_sectionDropTarget, *m_services.center));
    return row;
}

// Makes the common row of icon, title and optional second line. Of the three icon sources a colour
// wins, then a non-null icon, then the named symbol. The caller adds the click handler, drag and
// drop, and must put the returned row into a layout, which gives it an owner.
SidebarRow* SidebarView::makeRow(const QString& symbol, const QString& title, const QIcon& icon,
                                 const std::optional<QColor>& iconColor, const QString& subtitle)
{
    const double fontSize = UserSetting::number(Setting::sidebarFontSize, *m_services.defaults);
    const QString family = UserSetting::text(Setting::appFontFamily, *m_services.defaults);
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* iconLabel = new QLabel(content);
    iconLabel->setFixedWidth(16);
    iconLabel->setAlignment(Qt::AlignCenter);
    if (iconColor)
        iconLabel->setPixmap(dotPixmap(*iconColor, 12));
    else
        iconLabel->setPixmap((icon.isNull() ? SymbolIcon::icon(symbol) : icon).pixmap(16, 16));
    iconLabel->setObjectName(QStringLiteral("icon"));
    // Keeps the symbol's name readable on the label even when a colour dot or another icon is
    // drawn instead.
    iconLabel->setProperty("symbol", symbol);
    layout->addWidget(iconLabel);
    auto* titleLabel = new ElidedLabel(title, content);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setFont(AppFont::font(family, fontSize, QFont::Normal));
    layout->addWidget(titleLabel, 1);
    if (!subtitle.isEmpty()) {
        // A second line needs a vertical wrapper around icon and title. The wrapper then becomes
        // the row's content, so the row treats both forms alike.
        auto* stack = new QWidget;
        auto* lines = new QVBoxLayout(stack);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(content);
        auto* line = new QLabel(subtitle, stack);
        line->setObjectName(QStringLiteral("subtitle"));
        line->setTextFormat(Qt::PlainText);
        // Lines the subtitle up with the title: 16 for the icon column plus 6 for the spacing
        // makes 22.
        line->setContentsMargins(22, 0, 0, 0);
        QFont font = line->font();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        line->setFont(font);
        line->setForegroundRole(QPalette::PlaceholderText);
        lines->addWidget(line);
        content = stack;
    }
    auto* row = new SidebarRow(content);
    // Each row reports its menus and drags, since any of them can hold up a rebuild that would
    // destroy it.
    row->setInteractionCallback([this](bool started) { interactionChanged(started); });
    const int padding = static_cast<int>(rowPadding());
    row->setPadding(14, padding, 14, padding);
    row->setCursor(Qt::PointingHandCursor);
    return row;
}

// Adds one row per workspace, with the active one highlighted. Switching and menu commands are
// posted with the workspace's id, and reordering comes back through handleReorderDrop(). The add
// button sits in the header, so it stays available when the section is folded.
void SidebarView::buildWorkspaces(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarWorkspacesCollapsed");
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addWorkspace"));
    add->setAutoRaise(true);
    add->setIcon(SymbolIcon::icon(QStringLiteral("plus")));
    add->setToolTip(L10n::text("sidebar.workspaces.add"));
    connect(add, &QToolButton::clicked, this,
            [this] { m_services.center->post(NotificationName::tessaplumeWorkspaceCreate); });
    into->addWidget(
        makeHeader(SidebarSection::workspaces, L10n::text("sidebar.workspaces"), key, add));
    if (isCollapsed(key))
        return;
    WorkspaceStore& store = *m_services.workspaceStore;
    for (const WorkspaceSnapshot& workspace : store.workspaces()) {
        SidebarRow* row = makeRow(QStringLiteral("briefcase"), workspace.displayName());
        // The handlers below keep this copy of the id; the snapshot belongs to the list being
        // walked and must not be referenced later.
        const QUuid id = workspace.id;
        row->setObjectName(QStringLiteral("workspace:") + id.toString(QUuid::WithoutBraces));
        row->setHighlighted(id == store.activeWorkspaceID());
        if (workspace.isDefault) {
            auto* lock = new QLabel;
            lock->setObjectName(QStringLiteral("lock"));
            lock->setPixmap(SymbolIcon::icon(QStringLiteral("lock.fill")).pixmap(9, 9));
            row->addTrailingWidget(lock);
        }
        connect(row, &SidebarRow::clicked, this, [this, id] {
            m_services.center->post(NotificationName::tessaplumeWorkspaceSwitchTo,
                                    QVariant::fromValue(id));
        });
        row->setDragPayload([id] { return SidebarDragPayload::rowMimeData(id); });
        row->setInsertionMark(m_rowDropTarget, id);
        row->setDropDelegate(SidebarDropDelegate::reorderRow(
            SidebarReorderTarget::workspace(id), id, *m_rowDropTarget, *m_services.center));
        // The default workspace keeps its menu, but with all entries disabled, and its row carries
        // a lock to match.
        const bool enabled = !workspace.isDefault;
        row->setContextMenuBuilder([this, id, enabled](QMenu& menu) {
            // This helper may capture by reference because it is called only while the menu is
            // being filled. The handler inside it runs later, when an entry is chosen, and
            // therefore copies the id and the notification name.
            auto add = [&](const char* key, const QString& name) {
                QAction* action = menu.addAction(L10n::text(key));
                action->setEnabled(enabled);
                connect(action, &QAction::triggered, this, [this, id, name] {
                    m_services.center->post(name, QVariant::fromValue(id));
                });
            };
            add("workspace.menu.load_startup_config",
                NotificationName::tessaplumeWorkspaceLoadStartupConfig);
            add("workspace.menu.save_startup_config",
                NotificationName::tessaplumeWorkspaceSaveStartupConfig);
            menu.addSeparator();
            add("workspace.menu.rename", NotificationName::tessaplumeWorkspaceRename);
            add("workspace.menu.delete", NotificationName::tessaplumeWorkspaceDelete);
        });
        into->addWidget(row);
    }
}

// Adds the visible favorites, each of them a link, a drag source and a drop target, and closes
// with a zone for drops below the last row.
void SidebarView::buildFavorites(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarFavoritesCollapsed");
    into->addWidget(makeHeader(SidebarSection::favorites, L10n::text("sidebar.favorites"), key));
    if (isCollapsed(key))
        return;
    // Worked out once for the whole section; each row then only compares its own path with it.
    const auto matchPath = activeLocationMatchPath();
    // Hidden favorites are removed first, so that the neighbour looked up below is the next row on
    // screen and not one the user cannot see.
    QList<SidebarFavorite*> shown;
    for (SidebarFavorite* favorite : m_favorites->favorites()) {
        if (m_favorites->isVisible(*favorite))
            shown << favorite;
    }
    for (qsizetype index = 0; index < shown.size(); ++index) {
        SidebarFavorite* favorite = shown[index];
        const QUrl url = m_favorites->rowURL(*favorite);
        const QString symbol = SidebarFavoritesModel::iconSymbol(*favorite, url);
        SidebarRow* row = makeRow(symbol, SidebarFavoritesModel::title(*favorite),
                                  FavoriteIconView::iconFor(url, symbol));
        const QUuid id = favorite->id();
        row->setObjectName(QStringLiteral("favorite:") + id.toString(QUuid::WithoutBraces));
        row->setHighlighted(isActiveLocation(url, matchPath));
        // The model may delete the favorite before the delayed rebuild removes its row. The
        // handlers hold a guarded pointer and do nothing once it is null.
        QPointer<SidebarFavorite> guard(favorite);
        connect(row, &SidebarRow::clicked, this, [this, guard] {
            if (!guard)
                return;
            // The target is resolved at the click, not when the row is built, so it reflects the
            // present state. Without a result the click does nothing.
            if (const auto target = m_resolver->startAccess(*guard))
                m_services.coordinator->navigate(*target);
        });
        row->setDragPayload([id] { return SidebarDragPayload::rowMimeData(id); });
        row->setInsertionMark(m_rowDropTarget, id);
        // The delegate also learns which favorite follows. With A, B and C shown, A's row gets B's
        // id, B's gets C's, and C's gets none because nothing comes after it.
        SidebarDropDelegate drop = SidebarDropDelegate::favoriteRow(
            id, *m_rowDropTarget, *m_services.center,
            index + 1 < shown.size() ? std::optional(shown[index + 1]->id()) : std::nullopt);
        // Only rows that stand for folders accept files into them. A custom favorite qualifies by
        // its folder symbol; one with another symbol still takes part in reordering and inserting.
        if (favorite->kind() != SidebarFavoriteKind::custom || symbol == QLatin1String("folder"))
            drop.setFolder(url, [this](const QList<QUrl>& urls, const QUrl& folder,
                                       FileDropAction action) { dropInto(urls, folder, action); });
        row->setDropDelegate(drop);
        // Without a builder the row shows no context menu, so favorites that cannot be removed
        // offer none.
        if (SidebarFavoritesModel::isRemovable(*favorite)) {
            row->setContextMenuBuilder([this, guard](QMenu& menu) {
                QAction* remove = menu.addAction(L10n::text("sidebar.favorite.menu.remove"));
                connect(remove, &QAction::triggered, this, [this, guard] {
                    if (guard)
                        m_favorites->removeFavorite(*guard);
                });
            });
        }
        into->addWidget(row);
    }
    auto* endZone = new FavoritesEndDropZone(*m_rowDropTarget);
    // No favorite is named to insert before, because this zone lies below the last row.
    connect(endZone, &FavoritesEndDropZone::urlsDropped, this,
            [this](const QList<QUrl>& urls) { m_favorites->insertFavorites(urls, std::nullopt); });
    into->addWidget(endZone);
}

// Adds one row per saved connection. Opening and editing are posted with the id for others to
// carry out; deleting is done here.
void SidebarView::buildRemoteConnections(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarRemoteConnectionsCollapsed");
    into->addWidget(makeHeader(SidebarSection::remoteConnections,
                               L10n::text("sidebar.remote_connections"), key));
    if (isCollapsed(key))
        return;
    QList<RemoteConnection*> connections;
    // A failed fetch leaves the list empty, so the header appears without rows and the rest of the
    // column is still built.
    try {
        connections = m_services.modelContext->fetch<RemoteConnection>();
    } catch (const AppError&) {
    }
    for (RemoteConnection* connection : std::as_const(connections)) {
        SidebarRow* row =
            makeRow(QStringLiteral("externaldrive.connected.to.line.below"), connection->name());
        const QUuid id = connection->id();
        row->setObjectName(QStringLiteral("connection:") + id.toString(QUuid::WithoutBraces));
        // Not every connection yields a URL. Without one the tooltip falls back to the server, and
        // the menu leaves out the copy entry.
        const auto openURL = connection->openURL();
        row->setToolTip(openURL ? openURL->toString() : connection->server());
        connect(row, &SidebarRow::clicked, this, [this, id] {
            m_services.center->post(NotificationName::tessaplumeOpenRemoteConnection,
                                    QVariant::fromValue(id));
        });
        QPointer<RemoteConnection> guard(connection);
        row->setContextMenuBuilder([this, guard, id, openURL](QMenu& menu) {
            QAction* edit = menu.addAction(SymbolIcon::icon(QStringLiteral("pencil")),
                                           L10n::text("remote.context.edit"));
            connect(edit, &QAction::triggered, this, [this, id] {
                m_services.center->post(NotificationName::tessaplumeEditRemoteConnection,
                                        QVariant::fromValue(id));
            });
            if (openURL) {
                QAction* copy = menu.addAction(SymbolIcon::icon(QStringLiteral("doc.on.clipboard")),
                                               L10n::text("remote.context.copy_url"));
                const QString text = openURL->toString();
                connect(copy, &QAction::triggered, this,
                        [text] { QGuiApplication::clipboard()->setText(text); });
            }
            menu.addSeparator();
            QAction* remove = menu.addAction(SymbolIcon::icon(QStringLiteral("trash")),
                                             L10n::text("common.delete"));
            connect(remove, &QAction::triggered, this, [this, guard] {
                if (!guard)
                    return;
                // The order matters: the account name is read from the connection, so the stored
                // password must be removed before the object is. The guard covers a connection
                // deleted elsewhere while the menu was open.
                m_services.removeSecret(guard->passwordAccount());
                m_services.modelContext->remove(guard.data());
                try {
                    m_services.modelContext->save();
                } catch (const AppError& error) {
                    AppLog::error(LogCategory::sidebar,
                                  QStringLiteral("deleteRemoteConnection failed: ")
                                      + error.description());
                }
                // Posted even when the save failed, since the object has been removed from the
                // context by then and listeners should read the list again.
                m_services.center->post(NotificationName::tessaplumeBookmarksDidChange);
            });
        });
        into->addWidget(row);
    }
}

// Adds the locations, with differences by kind: volumes can have a capacity line and an eject
// button, the Trash has a menu of its own, and these two kinds take dropped files. All rows can be
// clicked and reordered.
void SidebarView::buildLocations(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarLocationsCollapsed");
    into->addWidget(makeHeader(SidebarSection::locations, L10n::text("sidebar.locations"), key));
    if (isCollapsed(key))
        return;
    const auto matchPath = activeLocationMatchPath();
    for (const SidebarLocationItem& item : m_locations->items()) {
        QString capacityLine;
        // Capacities are kept apart from the items, keyed by URL. A volume whose figures are not
        // there simply gets no second line.
        if (const auto capacity = m_locations->capacities().constFind(item.url);
            item.kind == SidebarLocationItem::Kind::volume
            && capacity != m_locations->capacities().cend()) {
            capacityLine = L10n::format(QStringLiteral("sidebar.capacity_format"),
                                        {byteCount(capacity->free), byteCount(capacity->total)});
        }
        SidebarRow* row = makeRow(item.icon, item.title, {}, std::nullopt, capacityLine);
        row->setObjectName(QStringLiteral("location:") + item.id);
        const QUrl url = item.url;
        // The Trash row is not highlighted, even while the active panel shows its folder; the
        // other kinds are compared with the active path in the else branch.
        if (item.kind == SidebarLocationItem::Kind::trash) {
            row->setToolTip(L10n::text("sidebar.trash.open.help"));
            row->setContextMenuBuilder([this, url](QMenu& menu) {
                connect(menu.addAction(SymbolIcon::icon(QStringLiteral("folder")),
                                       L10n::text("sidebar.trash.menu.open")),
                        &QAction::triggered, this,
                        [this, url] { m_services.coordinator->navigate(url); });
                menu.addSeparator();
                QAction* empty = menu.addAction(SymbolIcon::icon(QStringLiteral("trash")),
                                                L10n::text("filelist.menu.empty_trash"));
                empty->setObjectName(QStringLiteral("filelist.menu.empty_trash"));
                connect(empty, &QAction::triggered, this, &SidebarView::emptyTrash);
            });
        } else {
            row->setHighlighted(isActiveLocation(url, matchPath));
        }
        // The Trash opens as its folder in the active panel.
        connect(row, &SidebarRow::clicked, this,
                [this, url] { m_services.coordinator->navigate(url); });
        if (item.kind == SidebarLocationItem::Kind::volume) {
            // Ejecting is offered twice, as a button and as a menu entry, and both call
            // ejectVolume().
            if (m_locations->isEjectable(url)) {
                auto* eject = new QToolButton;
                eject->setObjectName(QStringLiteral("eject"));
                eject->setAutoRaise(true);
                eject->setIcon(SymbolIcon::icon(QStringLiteral("eject.fill")));
                eject->setToolTip(L10n::text("sidebar.eject"));
                connect(eject, &QToolButton::clicked, this, [this, url] { ejectVolume(url); });
                row->addTrailingWidget(eject);
                row->setContextMenuBuilder([this, url](QMenu& menu) {
                    QAction* action = menu.addAction(L10n::text("sidebar.eject"));
                    connect(action, &QAction::triggered, this, [this, url] { ejectVolume(url); });
                });
            }
        }
        // Locations are identified by strings, but drags and marks carry a QUuid. The shared
        // registry supplies one for the string, and handleReorderDrop() uses the same registry to
        // get back from it to the location.
        const QUuid dragID = LocationIDRegistry::shared().uuid(item.id);
        row->setDragPayload([dragID] { return SidebarDragPayload::rowMimeData(dragID); });
        row->setInsertionMark(m_rowDropTarget, dragID);
        // Reordering works on every location row; taking files is added below for volumes and the
        // Trash only.
        SidebarDropDelegate drop = SidebarDropDelegate::reorderRow(
            SidebarReorderTarget::location(item.id), dragID, *m_rowDropTarget, *m_services.center);
        // Files dropped on the Trash go to the Trash, by the one drop decision.
        if (item.kind == SidebarLocationItem::Kind::volume
            || item.kind == SidebarLocationItem::Kind::trash)
            drop.setFolder(url, [this](const QList<QUrl>& urls, const QUrl& folder,
                                       FileDropAction action) { dropInto(urls, folder, action); });
        row->setDropDelegate(drop);
        into->addWidget(row);
    }
}

// Asks first, then empties the Trash on the blocking work pool and returns to the main thread with
// the list of failures. The work can take long, so the view is held through a QPointer and may be
// gone by the end.
void SidebarView::emptyTrash()
{
    QPointer<SidebarView> self(this);
    EmptyTrashConfirmation::ask(window(), [self] {
        MainThread::relay(BlockingWorkPool::run([] {
            // Everything the worker needs is created inside it. It captures nothing, so it shares
            // no state with the window while it runs.
            const FreedesktopTrash trash;
            return TrashListing::empty(trash, trash.homeTrashPath() + QStringLiteral("/files"),
                                       TrashListing::volumes());
        })).then(MainThread::continuationContext(), [self](const QStringList& failed) {
            // The panels showing a Trash list what is left.
            NotificationCenter::defaultCenter().post(NotificationName::tessaplumeReloadPanels);
            // Comes after the reload notice on purpose: the panels must refresh even if this
            // sidebar was closed meanwhile. What follows needs the view.
            if (!self)
                return;
            // Emptying frees space, also when part of it failed, so the capacity lines are
            // refreshed before the failures are looked at.
            self->scheduleVolumeRefresh();
            if (failed.isEmpty())
                return;
            const QString text = TrashListing::emptyFailure(failed);
            AppLog::error(LogCategory::sidebar, QStringLiteral("emptyTrash failed: ") + text);
            auto* box = new QMessageBox(QMessageBox::Warning, L10n::text("trash.empty.title"),
                                        text, QMessageBox::Ok, self->window());
            box->button(QMessageBox::Ok)->setText(L10n::text("common.ok"));
            box->setTextFormat(Qt::PlainText);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::WindowModal);
            box->open();
        });
    });
}

// Starts the eject and returns at once. Success needs no action here; a failure is logged and then
// shown to the user.
void SidebarView::ejectVolume(const QUrl& volume)
{
    QPointer<SidebarView> self(this);
    // The continuation takes the future itself rather than its result, because only then does Qt
    // call it for a failed eject too.
    MainThread::relay(m_services.eject(volume)).then(MainThread::continuationContext(), [self](
                                                                         QFuture<void> finished) {
        const std::exception_ptr failure = FutureFailure::of(finished);
        if (!failure)
            return;
        QString description;
        // An exception_ptr cannot be inspected directly, so it is thrown again to sort it by type.
        // AppError comes first because it has its own description; other standard exceptions give
        // their what() text.
        try {
            std::rethrow_exception(failure);
        } catch (const AppError& error) {
            description = error.description();
        } catch (const std::exception& error) {
            description = QString::fromUtf8(error.what());
        }
        AppLog::error(LogCategory::general, QStringLiteral("Volume eject failed: ") + description);
        // The log entry above is written in any case, while the dialog belongs to the view and is
        // skipped once the view is gone.
        if (self)
            self->m_services.showEjectError(L10n::text("sidebar.eject.failed_title"), description);
    });
}

// Adds the recent folders that the last probe found present or silent, in the store's order. It
// reads only the remembered answers and does not touch the folders themselves.
void SidebarView::buildRecentFolders(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarRecentFoldersCollapsed");
    into->addWidget(
        makeHeader(SidebarSection::recentFolders, L10n::text("sidebar.recent_folders"), key));
    if (isCollapsed(key))
        return;
    // The generic folder icon: asking the file system for the folder's own would stat it on
    // the main thread, where a folder on a hung mount would stop the window.
    const QIcon folderIcon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    for (const RecentFolderEntry& entry : m_services.recentFolders->entries()) {
        const PathProbe::Kind kind = m_recentPathKinds.value(entry.path, PathProbe::Kind::missing);
        if (!isShownRecentKind(kind))
            continue;
        // A silent folder stays clickable but gets a second line and a tooltip that say so. The
        // property makes the state readable on the row without comparing translated text.
        const bool silent = kind == PathProbe::Kind::notAnswering;
        SidebarRow* row = makeRow(QStringLiteral("folder"), recentTitle(entry.path), folderIcon,
                                  std::nullopt,
                                  silent ? L10n::text("sidebar.not_answering") : QString());
        row->setObjectName(QStringLiteral("recent:") + entry.path);
        row->setProperty("notAnswering", silent);
        row->setToolTip(silent ? L10n::text("sidebar.not_answering.help")
                               : FileNameBytes::displayed(entry.path));
        // The entry is captured by value because the store's list may change while the row exists.
        // Its URL is resolved at the click, which keeps that work out of the rebuild.
        connect(row, &SidebarRow::clicked, this, [this, entry] {
            m_services.coordinator->navigate(m_services.recentFolders->resolvedURL(entry));
        });
        row->setContextMenuBuilder([this, entry](QMenu& menu) {
            connect(menu.addAction(L10n::text("sidebar.recent.menu.remove")), &QAction::triggered,
                    this, [this, entry] { m_services.recentFolders->remove(entry); });
            menu.addSeparator();
            connect(menu.addAction(L10n::text("sidebar.recent.menu.clear")), &QAction::triggered,
                    this, [this] { m_services.recentFolders->clear(); });
        });
        into->addWidget(row);
    }
}

// Adds one row for each fixed tag name. A click asks for a search in the active panel. The rows
// have no drag payload, drop delegate or menu.
void SidebarView::buildTags(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarTagsCollapsed");
    into->addWidget(makeHeader(SidebarSection::tags, L10n::text("sidebar.tags"), key));
    if (isCollapsed(key))
        return;
    for (const QString& name : tagNames) {
        const auto index = StandardTag::colorIndex(name);
        // A name without a colour index, or an index without a tint, falls back to the muted text
        // colour. A dot is therefore drawn in every case, and the symbol name serves just as the
        // row's property.
        const auto color = index ? FolderTagTint::color(*index) : std::nullopt;
        SidebarRow* row = makeRow(QStringLiteral("circle.fill"), name, {},
                                  color.value_or(palette().color(QPalette::PlaceholderText)));
        row->setObjectName(QStringLiteral("tag:") + name);
        connect(row, &SidebarRow::clicked, this, [this, name] {
            // The active panel is read when the click happens, not when the row is built, so the
            // search goes to the panel in use at that moment.
            m_services.center->post(
                NotificationName::tessaplumeSearchByTag,
                PanelNotificationObject::box(m_services.coordinator->activePanel()),
                {{NotificationUserInfoKey::tagName, name}});
        });
        into->addWidget(row);
    }
}

// Adds one row per saved smart folder, in the order the fetch returns them. As with remote
// connections, a failed fetch leaves only the header.
void SidebarView::buildSmartFolders(QVBoxLayout* into)
{
    const QString key = QStringLiteral("sidebarSmartFoldersCollapsed");
    into->addWidget(
        makeHeader(SidebarSection::smartFolders, L10n::text("sidebar.smart_folders"), key));
    if (isCollapsed(key))
        return;
    QList<SmartFolder*> folders;
    try {
        folders = m_services.modelContext->fetch<SmartFolder>();
    } catch (const AppError&) {
    }
    for (SmartFolder* folder : std::as_const(folders)) {
        SidebarRow* row = makeRow(QStringLiteral("magnifyingglass.circle"), folder->name());
        const QUuid id = folder->id();
        row->setObjectName(QStringLiteral("smartFolder:") + id.toString(QUuid::WithoutBraces));
        connect(row, &SidebarRow::clicked, this, [this, id] {
            // The id travels as user info because the notification's object already names the
            // panel that should load the folder.
            m_services.center->post(
                NotificationName::tessaplumeLoadSmartFolder,
                PanelNotificationObject::box(m_services.coordinator->activePanel()),
                {{NotificationUserInfoKey::folderID, QVariant::fromValue(id)}});
        });
        QPointer<SmartFolder> guard(folder);
        row->setContextMenuBuilder([this, guard](QMenu& menu) {
            connect(menu.addAction(L10n::text("smart_folder.menu.delete")), &QAction::triggered,
                    this, [this, guard] {
                        if (!guard)
                            return;
                        // Removal and save are separate steps. If the save fails it is logged, and
                        // the change notice still goes out because the context has already dropped
                        // the object.
                        m_services.modelContext->remove(guard.data());
                        try {
                            m_services.modelContext->save();
                        } catch (const AppError& error) {
                            AppLog::error(LogCategory::sidebar,
                                          QStringLiteral("deleteSmartFolder failed: ")
                                              + error.description());
                        }
                        m_services.center->post(NotificationName::tessaplumeBookmarksDidChange);
                    });
        });
        into->addWidget(row);
    }
}

// Finds the path whose row should appear as the active place. The result is empty without a
// coordinator or an active tab, and for a remote tab, whose location is not a local folder.
// Otherwise matchPath() receives the current folder and the folders of the candidate rows.
std::optional<QString> SidebarView::activeLocationMatchPath() const
{
    if (!m_services.coordinator)
        return std::nullopt;
    const TabStatePtr tab = m_services.coordinator->activeTab();
    if (!tab || tab->remoteBrowser())
        return std::nullopt;
    QList<QUrl> favoriteFolders;
    // Hidden favorites are left out, so a row that is not on screen cannot claim the match and
    // leave the visible ones unmarked.
    for (SidebarFavorite* favorite : m_favorites->favorites()) {
        if (m_favorites->isVisible(*favorite))
            favoriteFolders.append(m_favorites->rowURL(*favorite));
    }
    QList<QUrl> locationFolders;
    for (const SidebarLocationItem& item : m_locations->items())
        locationFolders.append(item.url);
    return SidebarLocationsModel::matchPath(tab->history().current, favoriteFolders,
                                            locationFolders);
}

bool SidebarView::isActiveLocation(const QUrl& url, const std::optional<QString>& matchPath) const
{
    // Both sides must be in the form comparisonPath() gives; comparing raw URLs could miss a
    // match. Without a match path no row is active.
    return matchPath && SidebarLocationsModel::comparisonPath(url) == *matchPath;
}

void SidebarView::moveSection(const QUuid& fromUUID, SidebarSection target)
{
    // The order lives in the settings as one stored value. An empty result means there is nothing
    // to change, and then nothing is written.
    const auto moved = SidebarSectionOrder::movedSection(
        m_services.defaults->string(SidebarSectionOrder::key), fromUUID, target);
    if (moved)
        m_services.defaults->set(SidebarSectionOrder::key, *moved);
}

// Turns two ids into a position in the store's current list, read at the time of the drop.
// indexOf() gives -1 for an id that is no workspace, which can happen because every kind of row
// drags the same sort of payload. The store is touched only if an index comes back.
void SidebarView::moveWorkspace(const QUuid& fromID, const QUuid& toTargetID)
{
    if (!m_services.workspaceStore)
        return;
    QList<QUuid> ids;
    for (const WorkspaceSnapshot& workspace : m_services.workspaceStore->workspaces())
        ids.append(workspace.id);
    const auto index = moveBeforeIndex(ids.indexOf(fromID), ids.indexOf(toTargetID));
    if (index)
        m_services.workspaceStore->move(fromID, *index);
}

void SidebarView::handleReorderDrop(const QVariant& object)
{
    // The notification's object can hold any type, so another type is ignored instead of being
    // read as an empty drop.
    if (object.metaType() != QMetaType::fromType<SidebarReorderDropInfo>())
        return;
    const auto info = object.value<SidebarReorderDropInfo>();
    // The target decides which list is reordered; the dropped id alone does not say which list it
    // came from.
    switch (info.target.kind) {
    case SidebarReorderTarget::Kind::favorite:
        m_favorites->moveFavorite(info.dropped, info.target.id);
        break;
    case SidebarReorderTarget::Kind::location:
        // An id the registry does not know, such as that of a favorite dropped on a location,
        // leads to no move.
        if (const auto id = LocationIDRegistry::shared().locationID(info.dropped))
            m_locations->moveLocation(*id, info.target.locationID);
        break;
    case SidebarReorderTarget::Kind::workspace:
        moveWorkspace(info.dropped, info.target.id);
        break;
    case SidebarReorderTarget::Kind::section:
        moveSection(info.dropped, info.target.section);
        break;
    }
}

void SidebarView::dropInto(const QList<QUrl>& urls, const QUrl& folder, FileDropAction action)
{
    // The active panel's folder model queues the transfer, and asks there when a move needs
    // confirming; a remote or search panel hands over to the first panel showing a local folder.
    NavigationCoordinator& coordinator = *m_services.coordinator;
    // The active panel is tried first and the others follow in their fixed order. If the third of
    // four panels is active, the order is third, first, second, fourth.
    QList<PanelID> panels{coordinator.activePanel()};
    for (PanelID panel : allPanelIDs) {
        if (panel != coordinator.activePanel())
            panels << panel;
    }
    for (PanelID panel : std::as_const(panels)) {
        const TabStatePtr tab = coordinator.activeTab(panel);
        // A missing tab and a tab with another kind of view model both end as null here, and the
        // loop goes on to the next panel. The first match takes the drop, so the files are
        // transferred once.
        if (auto* model = tab ? qobject_cast<FileListViewModel*>(tab->viewModel()) : nullptr) {
            model->acceptDrop(urls, folder, action);
            return;
        }
    }
    AppLog::error(LogCategory::sidebar, QStringLiteral("Sidebar drop: no local panel to take it"));
}

// Receives files dropped between favorites. beforeID names the favorite to insert in front of and
// is handed on unchanged. An object of another type is ignored.
void SidebarView::handleFavoriteInsert(const QVariant& object)
{
    if (object.metaType() != QMetaType::fromType<SidebarFavoriteInsertInfo>())
        return;
    const auto info = object.value<SidebarFavoriteInsertInfo>();
    m_favorites->insertFavorites(info.urls, info.beforeID);
}

void SidebarView::paintEvent(QPaintEvent*)
{
    const SidebarChromeStyle style = SidebarChromeStyle::fromDefaults(*m_services.defaults);
    // Filled only when a colour is set; otherwise the window's own background shows through. The
    // column above does not fill itself, so the colour is visible between the rows.
    if (style.background)
        QPainter(this).fillRect(rect(), *style.background);
}

// Gives the colour that belongs with the background picture, or nothing when no picture is loaded.
// Without a colour set for the sidebar it falls back to the window colour.
std::optional<QColor> SidebarView::pictureBand() const
{
    if (m_background->image().isNull())
        return std::nullopt;
    return SidebarChromeStyle::fromDefaults(*m_services.defaults)
        .background.value_or(palette().color(QPalette::Window));
}

void SidebarView::applyBackgroundImage()
{
    using Source = SidebarChromeStyle::ImageSource;
    using Mode = ToolbarImageBackgroundView::LayoutMode;
    const SidebarChromeStyle style = SidebarChromeStyle::fromDefaults(*m_services.defaults);
    // Stays empty when neither source is chosen, and also when a store cannot load the file.
    std::optional<QImage> image;
    if (style.imageSource == Source::sidebar)
        image = BackgroundImageStore::sidebar().loadImage(style.imageFilename);
    else if (style.imageSource == Source::toolbar)
        image = BackgroundImageStore::toolbar().loadImage(style.imageFilename);
    // The picture is set in every case: a null image clears one shown earlier, and pictureBand()
    // takes it to mean that there is none.
    m_background->setImage(image.value_or(QImage()));
    m_background->setImageOpacity(style.imageOpacity);
    m_background->setVPosition(style.verticalPosition);
    m_background->setHPosition(style.horizontalPosition);
    m_background->setLayoutMode(style.windowExtend ? Mode::windowExtend : Mode::sidebarHeightFit);
}
