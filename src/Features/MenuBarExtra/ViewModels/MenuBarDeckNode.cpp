#include "Features/MenuBarExtra/ViewModels/MenuBarDeckNode.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"

#include <algorithm>

namespace {

void sortStably(QList<MenuBarDeckNode>& nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const MenuBarDeckNode& a, const MenuBarDeckNode& b) {
                         return a.sortOrder() < b.sortOrder();
                     });
}

} // namespace

MenuBarDeckNode MenuBarDeckNode::item(BookmarkItem* item)
{
    MenuBarDeckNode node;
    node.m_item = item;
    return node;
}

MenuBarDeckNode MenuBarDeckNode::folder(BookmarkFolder* folder)
{
    MenuBarDeckNode node;
    node.m_folder = folder;
    return node;
}

QUuid MenuBarDeckNode::id() const
{
    return m_folder ? m_folder->id() : m_item->id();
}

qint64 MenuBarDeckNode::sortOrder() const
{
    return m_folder ? m_folder->sortOrder() : m_item->sortOrder();
}

QList<MenuBarDeckNode> MenuBarDeckNode::rootNodes(const QList<BookmarkItem*>& items,
                                                  const QList<BookmarkFolder*>& folders,
                                                  const std::optional<QUuid>& activeWorkspaceID)
{
    QList<MenuBarDeckNode> nodes;
    for (BookmarkFolder* group : folders) {
        if (group->parentFolder())
            continue;
        const std::optional<QUuid> owner = group->workspaceID();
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

QList<MenuBarDeckNode> MenuBarDeckNode::children(const BookmarkFolder& parent)
{
    QList<MenuBarDeckNode> nodes;
    for (BookmarkFolder* group : parent.subfolders())
        nodes.append(folder(group));
    for (BookmarkItem* entry : parent.items())
        nodes.append(item(entry));
    sortStably(nodes);
    return nodes;
}
