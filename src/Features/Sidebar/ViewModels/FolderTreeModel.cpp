/*
 * Keeps the sidebar's folder tree: its roots, which nodes are open, and the listings that fill
 * them. Opening an unloaded node starts a background listing, and its result comes back to the
 * main thread, where the child nodes are made. Setting a target opens its ancestors one level at a
 * time, each finished load carrying on to the next level. Each load has a cancel flag to stop the
 * work and a generation number to reject late results.
 */
#include "Features/Sidebar/ViewModels/FolderTreeModel.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Sidebar/ViewModels/FolderTreeListing.h"
#include "Features/Sidebar/ViewModels/FolderTreeNode.h"
#include "Infrastructure/FileSystem/MountedVolumes.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QHash>
#include <QPointer>

namespace {

QString lastComponent(const QUrl& url)
{
    // Empty parts are skipped, so "/a/b/" gives "b"; the root gives an empty string.
    return url.path().section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
}

void logAction(const QString& message)
{
    AppLog::action(LogCategory::sidebar, message);
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent, ChildLister lister)
    : QObject(parent)
    , m_lister(lister ? std::move(lister) : &FolderTreeListing::childrenAsync)
{
}

// Raises the cancel flags so that running listings give up at their next check instead of working
// for a tree that is gone.
FolderTreeModel::~FolderTreeModel()
{
    for (FolderTreeNode* root : std::as_const(m_roots)) {
        cancelLoad(root);
        cancelLoadsBelow(root);
    }
}

FolderTreeNode* FolderTreeModel::makeNode(const QUrl& url, FolderTreeNode::Kind kind, int depth,
                                          std::optional<bool> hasChildren, QObject* parent)
{
    auto* node = new FolderTreeNode(url, kind, depth, hasChildren, parent);
    connect(node, &FolderTreeNode::changed, this, [this, node] { emit nodeChanged(node); });
    return node;
}

void FolderTreeModel::rebuildRoots(const QList<QUrl>& volumes, const QList<QUrl>& providers)
{
    QHash<QUrl, FolderTreeNode*> existing;
    for (FolderTreeNode* root : std::as_const(m_roots))
        existing.insert(root->url(), root);

    QList<std::pair<QUrl, FolderTreeNode::Kind>> sources;
    for (const QUrl& url : volumes)
        sources.append({url, FolderTreeNode::Kind::volume});
    for (const QUrl& url : providers)
        sources.append({url, FolderTreeNode::Kind::cloud});

    QList<FolderTreeNode*> roots;
    for (const auto& [url, kind] : sources) {
        // A root that is still present keeps its node, and with it its open state and loaded
        // children. Taking it out of the hash leaves only the dropped roots there at the end.
        if (FolderTreeNode* kept = existing.take(url)) {
            roots.append(kept);
            continue;
        }
        // Catches a URL listed twice, for instance as volume and provider. The first entry wins,
        // so the volume's node is used.
        bool duplicate = false;
        for (const FolderTreeNode* root : std::as_const(roots))
            duplicate = duplicate || root->url() == url;
        if (!duplicate)
            roots.append(makeNode(url, kind, 0, std::nullopt, this));
    }
    for (FolderTreeNode* dropped : std::as_const(existing)) {
        cancelLoad(dropped);
        cancelLoadsBelow(dropped);
        // Deleted later, so code reacting directly to `rootsChanged` can still touch the old node.
        dropped->deleteLater();
    }
    m_roots = roots;
    emit rootsChanged();
    // Runs after the signal, so listeners know the new roots before any of them is opened or
    // loaded.
    for (FolderTreeNode* root : std::as_const(m_roots))
        syncShown(root);
}

void FolderTreeModel::setTarget(const std::optional<QUrl>& target)
{
    if (m_target == target)
        return;
    m_target = target;
    for (FolderTreeNode* root : std::as_const(m_roots))
        syncShown(root);
}

// Opens the way to the target from `node` down, following open nodes only. Where a listing is
// still needed, the walk ends and the load's continuation resumes it. For target "/a/b/c" the
// nodes "/", "/a" and "/a/b" open in turn; "/a/b/c" itself does not, as it is no strict ancestor
// of itself.
void FolderTreeModel::syncShown(FolderTreeNode* node)
{
    syncToTarget(node);
    if (!node->isExpanded())
        return;
    for (FolderTreeNode* child : node->children())
        syncShown(child);
}

void FolderTreeModel::syncToTarget(FolderTreeNode* node)
{
    // Nothing here closes a node, so branches opened for an earlier target stay open.
    if (!m_target || !FolderTreeListing::isStrictAncestor(node->url(), *m_target)
        || !node->isExpandable() || node->isExpanded())
        return;
    logAction(QStringLiteral("tree auto-expand (ancestor of target): '%1' depth=%2")
                  .arg(lastComponent(node->url()))
                  .arg(node->depth()));
    node->setExpanded(true);
    if (!node->isLoaded())
        load(node);
}

void FolderTreeModel::toggle(FolderTreeNode* node)
{
    if (!node->isExpandable())
        return;
    const bool open = !node->isExpanded();
    logAction(QStringLiteral("tree %1: '%2' depth=%3")
                  .arg(open ? QStringLiteral("expand") : QStringLiteral("collapse"),
                       lastComponent(node->url()))
                  .arg(node->depth()));
    setExpanded(node, open);
}

void FolderTreeModel::setExpanded(FolderTreeNode* node, bool expanded)
{
    if (!node->isExpandable() || node->isExpanded() == expanded)
        return;
    node->setExpanded(expanded);
    if (!expanded) {
        // Only loads further down are cancelled. The node's own load goes on, and its children are
        // stored even while it is collapsed.
        cancelLoadsBelow(node);
        return;
    }
    if (!node->isLoaded()) {
        load(node);
        return;
    }
    // The target may have changed while this branch was closed, when `syncShown` did not enter it.
    for (FolderTreeNode* child : node->children())
        syncShown(child);
}

void FolderTreeModel::load(FolderTreeNode* node)
{
    // A node has one load at a time; a new one replaces the one in progress.
    cancelLoad(node);
    node->setLoading(true);
    // With a first load at 1, a cancel makes it 2 and the next load 3, so a late result carrying 1
    // is recognised as stale.
    const quint64 generation = ++node->loadGeneration;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    node->loadCancel = cancelled;
    node->loadTimer.start();
    logAction(QStringLiteral("tree load start: '%1' depth=%2")
                  .arg(lastComponent(node->url()))
                  .arg(node->depth()));
    // The continuation does not run in this model's own context, so both model and node may be
    // deleted before it is called.
    QPointer<FolderTreeNode> guard(node);
    QPointer<FolderTreeModel> self(this);
    MainThread::relay(m_lister(node->url(), node->depth() + 1, cancelled))
        .then(MainThread::continuationContext(),
              [this, self, guard, generation,
               cancelled](const std::optional<QList<FolderTreeChildSpec>>& specs) {
                  // `self` is tested first, since the lambda goes on to use the raw `this`.
                  if (!self || !guard || guard->loadGeneration != generation)
                      return;
                  FolderTreeNode* node = guard.data();
                  const qint64 ms = node->loadTimer.elapsed();
                  node->loadCancel.reset();
                  if (*cancelled || !specs) {
                      // The cancel already logged and cleared the loading state.
                      return;
                  }
                  QList<FolderTreeNode*> children;
                  for (const FolderTreeChildSpec& spec : *specs) {
                      children.append(makeNode(spec.url, FolderTreeNode::Kind::folder, spec.depth,
                                               spec.hasChildren, nullptr));
                  }
                  node->setChildren(children);
                  logAction(QStringLiteral("tree load done: '%1' children=%2 in %3ms")
                                .arg(lastComponent(node->url()))
                                .arg(children.size())
                                .arg(ms));
                  // Cleared only after the children are in place, so the node does not appear
                  // finished and empty in between.
                  node->setLoading(false);
                  // The user may have collapsed the node during the load; then the children wait
                  // until it is opened again.
                  if (node->isExpanded()) {
                      for (FolderTreeNode* child : node->children())
                          syncShown(child);
                  }
              });
}

// Does nothing without a running load. Raising the flag stops the worker, while the new generation
// rejects a result that was already on its way.
void FolderTreeModel::cancelLoad(FolderTreeNode* node)
{
    if (!node->loadCancel)
        return;
    node->loadCancel->store(true);
    node->loadCancel.reset();
    ++node->loadGeneration;
    logAction(QStringLiteral("tree load cancelled: '%1' after %2ms")
                  .arg(lastComponent(node->url()))
                  .arg(node->loadTimer.elapsed()));
    node->setLoading(false);
}

void FolderTreeModel::cancelLoadsBelow(FolderTreeNode* node)
{
    // Goes through collapsed children as well, since a node can still be loading after it was
    // closed.
    for (FolderTreeNode* child : node->children()) {
        cancelLoad(child);
        cancelLoadsBelow(child);
    }
}

QString FolderTreeModel::displayName(const FolderTreeNode* node) const
{
    switch (node->kind()) {
    case FolderTreeNode::Kind::home:
        return L10n::text("sidebar.home");
    case FolderTreeNode::Kind::volume:
        return MountedVolumes::name(node->url());
    case FolderTreeNode::Kind::cloud:
        return SystemFolderURLs::displayName(node->url());
    case FolderTreeNode::Kind::folder:
        break;
    }
    // As the list shows names: one that is not text escaped.
    return FileNameBytes::displayed(lastComponent(node->url()));
}

bool FolderTreeModel::isTarget(const FolderTreeNode* node) const
{
    // Both sides are standardised, so two spellings of the same location count as equal. Without a
    // target no node matches.
    return m_target
           && NavigationHistory::standardized(*m_target)
                  == NavigationHistory::standardized(node->url());
}
