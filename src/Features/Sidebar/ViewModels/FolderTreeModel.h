#pragma once

#include "Features/Sidebar/ViewModels/FolderTreeChildSpec.h"
#include "Features/Sidebar/ViewModels/FolderTreeNode.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The sidebar's folder tree: volumes, the cloud drive and the cloud-storage providers at the top,
// each opening lazily onto its subfolders (listed once, off the main thread). It follows the active
// folder: every shown row that is a strict ancestor of the target opens and lists itself, so the
// path unfolds one level per finished listing; the target's own row is not opened. Closing a row
// abandons the listings under it. Main thread only.
class FolderTreeModel : public QObject {
    Q_OBJECT
public:
    // Lists one folder's subfolders as children of the given depth, off the main thread; raising
    // the flag abandons the listing.
    using ChildLister = std::function<QFuture<std::optional<QList<FolderTreeChildSpec>>>(
        const QUrl&, int, std::shared_ptr<std::atomic_bool>)>;

    // `lister` is FolderTreeListing::childrenAsync unless a test holds listings back.
    explicit FolderTreeModel(QObject* parent = nullptr, ChildLister lister = {});
    ~FolderTreeModel() override;

    const QList<FolderTreeNode*>& rootNodes() const { return m_roots; }

    // New top level in this order; nodes whose URL stays are kept with their state, the others
    // are dropped (their listings abandoned).
    void rebuildRoots(const QList<QUrl>& volumes, const QList<QUrl>& providers);

    const std::optional<QUrl>& target() const { return m_target; }
    // The active folder; opens the shown rows that lead to it.
    void setTarget(const std::optional<QUrl>& target);

    // A click on the row: opens or closes an expandable node (listing it on first open) and logs
    // it. Navigating is the caller's.
    void toggle(FolderTreeNode* node);
    // Opens or closes without logging a click (the view's disclosure arrow).
    void setExpanded(FolderTreeNode* node, bool expanded);

    // The row's title: the volume's name, the provider's name, the folder's.
    QString displayName(const FolderTreeNode* node) const;
    // Whether the row is the active folder (standardised URLs equal).
    bool isTarget(const FolderTreeNode* node) const;

signals:
    void rootsChanged();
    // A node's state or children changed.
    void nodeChanged(FolderTreeNode* node);

private:
    FolderTreeNode* makeNode(const QUrl& url, FolderTreeNode::Kind kind, int depth,
                             std::optional<bool> hasChildren, QObject* parent);
    void syncToTarget(FolderTreeNode* node);
    void syncShown(FolderTreeNode* node);
    void load(FolderTreeNode* node);
    void cancelLoad(FolderTreeNode* node);
    void cancelLoadsBelow(FolderTreeNode* node);

    ChildLister m_lister;
    QList<FolderTreeNode*> m_roots;
    std::optional<QUrl> m_target;
};
