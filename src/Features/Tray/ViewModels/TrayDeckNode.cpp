/*
 * Wraps items and folders in one node type, so that a single list can hold both, and builds such
 * lists one level at a time. rootNodes() selects the top level and children() takes one folder's
 * content; both append folders before items and then sort, so the append order settles ties.
 */
#include "Features/Tray/ViewModels/TrayDeckNode.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"

#include <algorithm>

namespace {

// Must stay stable: a folder and an item both at 2, followed by an item at 1, become item 1,
// folder, item 2.
void sortStably(QList<TrayDeckNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const TrayDeckNode& a, const TrayDeckNode& b) {
                         return a.sortOrder() < b.sortOrder();
                     });
}

} // namespace

TrayDeckNode TrayDeckNode::item(BookmarkItem* item)
{
    TrayDeckNode node;
    node.m_item = item;
    return node;
}

TrayDeckNode TrayDeckNode::folder(BookmarkFolder* folder)
{
    TrayDeckNode node;
    node.m_folder = folder;
    return node;
}

QUuid TrayDeckNode::id() const
{
    // Without a folder the item is read unchecked, so a default-constructed node, which holds
    // neither, must not be asked; the same goes for sortOrder().
    return m_folder ? m_folder->id() : m_item->id();
}

qint64 TrayDeckNode::sortOrder() const
{
    return m_folder ? m_folder->sortOrder() : m_item->sortOrder();
}

QList<TrayDeckNode> TrayDeckNode::rootNodes(const QList<BookmarkItem*>& items,
                                                  const QList<BookmarkFolder*>& folders,
                                                  const std::optional<QUuid>& activeWorkspaceID)
{
    QList<TrayDeckNode> nodes;
    for (BookmarkFolder* group : folders) {
        // A subgroup appears through children() of its parent; adding it here would list it twice.
        if (group->parentFolder())
            continue;
        const std::optional<QUuid> owner = group->workspaceID();
        // An owner that is set never equals an empty optional, so with no active workspace the
        // unowned groups alone remain.
        if (!owner || owner == activeWorkspaceID)
            nodes.append(folder(group));
    }
    for (BookmarkItem* entry : items) {
        if (!entry->folder())
            nodes.append(item(entry));
    }
    sortStably(nodes);
    return nodes;
}

QList<TrayDeckNode> TrayDeckNode::children(const BookmarkFolder& parent)
{
    QList<TrayDeckNode> nodes;
    for (BookmarkFolder* group : parent.subfolders())
        nodes.append(folder(group));
    for (BookmarkItem* entry : parent.items())
        nodes.append(item(entry));
    sortStably(nodes);
    return nodes;
}
