#pragma once

#include "Common/Utilities/FileDropAction.h"
#include "Infrastructure/Platform/PathProbe.h"

#include "Features/Sidebar/ViewModels/SidebarLocationsModel.h"
#include "Features/Sidebar/ViewModels/SidebarSection.h"

#include <QColor>
#include <QFuture>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FolderTreeView;
class ModelContext;
class NavigationCoordinator;
class NotificationCenter;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RecentFoldersStore;
class SidebarDropHighlight;
class SidebarFavoriteResolver;
class SidebarFavoritesModel;
class SidebarRow;
class ToolbarImageBackgroundView;
class TransferCenter;
class UserDefaults;
class VolumeMonitor;
class WorkspaceStore;

// What the sidebar works with; the window passes its own coordinator and the app's stores. Empty
// optional members take the app's shared instances and the system's services.
struct SidebarViewServices {
    NavigationCoordinator* coordinator = nullptr;
    RecentFoldersStore* recentFolders = nullptr;
    WorkspaceStore* workspaceStore = nullptr;
    ModelContext* modelContext = nullptr;
    UserDefaults* defaults = nullptr;
    NotificationCenter* center = nullptr;
    // The window's file jobs: the volumes' free space is read again as each one ends.
    TransferCenter* transferCenter = nullptr;
    SidebarLocationsModel::Sources locationSources;
    // Removes a connection's secret from the keyring.
    std::function<void(const QString& account)> removeSecret;
    // Unmounts and ejects a volume.
    std::function<QFuture<void>(const QUrl&)> eject;
    // Shows an eject failure to the user.
    std::function<void(const QString& title, const QString& message)> showEjectError;
    // Watches volumes being mounted, unmounted and renamed; null takes the kernel's table.
    std::function<std::unique_ptr<VolumeMonitor>()> makeVolumeMonitor;
    // What each path is (folder, missing, not answering), answered off the main thread; null
    // checks the file system (RecentFolderReachability).
    std::function<QFuture<PathProbe::Answers>(const QStringList& paths)> findReachableFolders;
};

// The left column of the main window: in "favorites" mode the seven ordered, collapsible
// sections (workspaces, favourites, remote connections, locations, recent folders, tags, smart
// folders); in "tree" mode the folder tree; under either a footer with the mode button.
//
// Everything it shows follows the settings, the object store's saves, the workspace store, the
// recent folders and the active panel; rows open folders through the coordinator and post the
// window's commands (workspaces, remote connections, tag and saved searches). Drops on rows and
// headers arrive as "TessaplumeSidebarReorderDrop" / "TessaplumeSidebarFavoriteInsert" and are
// applied here; files dropped onto a folder row (a favourite's middle, a volume) go into that
// folder through the active panel's folder model. Changes are coalesced into one rebuild on the next turn of the event loop, and
// held back while a drag or a context menu of a row is running. Main thread only.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(SidebarViewServices services, QWidget* parent = nullptr);
    ~SidebarView() override;

    // The section order in use: the stored one completed with the missing sections.
    QList<SidebarSection> orderedSections() const;
    // Whether a section shows under the current settings and data.
    bool isSectionVisible(SidebarSection section) const;
    std::optional<SidebarSection> firstVisibleSection() const;

    // The colour rows lay behind their text while a picture is shown; none without a picture.
    std::optional<QColor> pictureBand() const;

    // Applies pending changes now (tests; otherwise on the next turn of the event loop).
    void rebuildNow();
    // Re-reads which recent folders exist; the future finishes once the answer is applied, or
    // dropped because a later refresh was started meanwhile (its answer is the newer one).
    QFuture<void> refreshReachableRecentPaths();

    // Reorder and insert handlers of the drop notifications.
    void moveSection(const QUuid& fromUUID, SidebarSection target);
    void moveWorkspace(const QUuid& fromID, const QUuid& toTargetID);

    SidebarLocationsModel& locations() { return *m_locations; }
    SidebarFavoritesModel& favorites() { return *m_favorites; }
    FolderTreeView* folderTree() const { return m_tree; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Recent folders that exist show; those where the file system is silent show marked.
    static bool isShownRecentKind(PathProbe::Kind kind);
    // Shows the sidebar's own picture, or the toolbar's when the sidebar borrows it.
    void applyBackgroundImage();
    ToolbarImageBackgroundView* m_background = nullptr;
    void scheduleRebuild();
    void rebuild();
    // Reads the volumes again on the next turn of the event loop, once for any number of asks.
    void scheduleVolumeRefresh();
    void applyMode();
    void buildSection(SidebarSection section, QVBoxLayout* into);
    SidebarRow* makeHeader(SidebarSection section, const QString& title,
                           const QString& collapsedKey, QWidget* trailing = nullptr);
    SidebarRow* makeRow(const QString& symbol, const QString& title, const QIcon& icon = {},
                        const std::optional<QColor>& iconColor = std::nullopt,
                        const QString& subtitle = {});
    void buildWorkspaces(QVBoxLayout* into);
    void buildFavorites(QVBoxLayout* into);
    void buildRemoteConnections(QVBoxLayout* into);
    void buildLocations(QVBoxLayout* into);
    void buildRecentFolders(QVBoxLayout* into);
    void buildTags(QVBoxLayout* into);
    void buildSmartFolders(QVBoxLayout* into);
    void ejectVolume(const QUrl& volume);
    // Asks, then empties every Trash of the user off the main thread; says what stayed.
    void emptyTrash();
    std::optional<QString> activeLocationMatchPath() const;
    bool isActiveLocation(const QUrl& url, const std::optional<QString>& matchPath) const;
    void interactionChanged(bool started);
    void handleReorderDrop(const QVariant& object);
    void handleFavoriteInsert(const QVariant& object);
    // Files dropped onto a folder row.
    void dropInto(const QList<QUrl>& urls, const QUrl& folder, FileDropAction action);
    bool isCollapsed(const QString& key) const;
    double rowPadding() const;

    SidebarViewServices m_services;
    std::unique_ptr<SidebarFavoriteResolver> m_resolver;
    std::unique_ptr<SidebarFavoritesModel> m_favorites;
    SidebarLocationsModel* m_locations = nullptr;
    std::unique_ptr<VolumeMonitor> m_volumeMonitor;
    SidebarDropHighlight* m_rowDropTarget = nullptr;
    SidebarDropHighlight* m_sectionDropTarget = nullptr;
    // The recent folders' paths as last checked; folders show, silent ones show marked.
    PathProbe::Answers m_recentPathKinds;
    // Counts reachability refreshes, so an answer that arrives after a newer refresh started
    // cannot replace what the newer one finds.
    quint64 m_reachabilityGeneration = 0;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sections = nullptr;
    FolderTreeView* m_tree = nullptr;
    QToolButton* m_modeButton = nullptr;
    bool m_rebuildScheduled = false;
    bool m_volumeRefreshScheduled = false;
    bool m_rebuildDeferred = false;
    int m_interactionDepth = 0;
    // Sections built so far in this rebuild, for the header spacing of the first one.
    bool m_firstHeaderBuilt = false;
};
