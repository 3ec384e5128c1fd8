#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class FolderTreeModel;
class FolderTreeNode;
class NavigationCoordinator;
class QTreeWidget;
class QTreeWidgetItem;
class UserDefaults;
class VolumeMonitor;

// What the folder tree reads; empty members take the system's own.
struct FolderTreeViewServices {
    NavigationCoordinator* coordinator = nullptr;
    // "sidebarTreeFontSize" and "sidebarTreeRowPadding"; null takes the app's.
    UserDefaults* defaults = nullptr;
    std::function<QList<QUrl>()> volumes;
    std::function<QList<QUrl>()> cloudProviders;
    std::function<std::unique_ptr<VolumeMonitor>()> makeVolumeMonitor;
    // The waits before each attempt to scroll the active folder's row into the middle; the rows
    // may still be listing, so later attempts catch them.
    QList<int> scrollDelaysMs{80, 150, 250, 400, 600};
};

// The sidebar's tree mode: volumes, the cloud drive and cloud providers, opened lazily onto their
// subfolders, following the active panel's folder (its ancestors open, its row is marked and
// scrolled to the middle). A click shows the folder in the active panel and opens or closes its
// row. Volume changes rebuild the top level, keeping the rows that stay. Main thread.
class FolderTreeView : public QWidget {
    Q_OBJECT
public:
    explicit FolderTreeView(FolderTreeViewServices services, QWidget* parent = nullptr);
    ~FolderTreeView() override;

    FolderTreeModel& model() { return *m_model; }
    QTreeWidget* tree() const { return m_tree; }
    // The row of the folder (standardised URL), or null while it is not built.
    QTreeWidgetItem* itemFor(const QUrl& url) const;
    // Scroll attempts made for the current target so far (tests).
    int scrollAttempts() const { return m_scrollAttempts; }

private:
    // The font size and row padding of the settings.
    void applyLook();
    void rebuildRoots();
    void syncRoots();
    void syncNode(FolderTreeNode* node);
    QTreeWidgetItem* makeItem(FolderTreeNode* node);
    void fillChildren(FolderTreeNode* node, QTreeWidgetItem* item);
    void followActiveFolder();
    void scheduleScroll(const std::optional<QUrl>& target);
    void scrollAttempt(quint64 generation, int index, const QUrl& target);

    FolderTreeViewServices m_services;
    FolderTreeModel* m_model = nullptr;
    QTreeWidget* m_tree = nullptr;
    std::unique_ptr<VolumeMonitor> m_volumeMonitor;
    // The provider folders the last read found.
    QList<QUrl> m_providers;
    QHash<FolderTreeNode*, QTreeWidgetItem*> m_items;
    QHash<QTreeWidgetItem*, QPointer<FolderTreeNode>> m_nodes;
    std::optional<QUrl> m_lastActiveURL;
    quint64 m_scrollGeneration = 0;
    int m_scrollAttempts = 0;
    bool m_syncing = false;
};
