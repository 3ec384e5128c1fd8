#pragma once

#include <QList>
#include <QUuid>

#include <optional>

class BookmarkFolder;
class BookmarkItem;

// One entry of the deck as the menu-bar popover lists it: a deck item (a separator is an item
// too) or a folder group. The models belong to the object store's context; the node only points
// at them. Main thread.
class TrayDeckNode {
public:
    static TrayDeckNode item(BookmarkItem* item);
    static TrayDeckNode folder(BookmarkFolder* folder);

    BookmarkItem* bookmarkItem() const { return m_item; }
    BookmarkFolder* bookmarkFolder() const { return m_folder; }
    bool isFolder() const { return m_folder != nullptr; }

    // The wrapped model's id and sortOrder.
    QUuid id() const;
    qint64 sortOrder() const;

    // The top level of the deck for the workspace `activeWorkspaceID` (none: no workspace
    // store): the groups without parent that belong to no workspace or to that one, then the
    // items without group (never filtered, separators included), stably sorted by sortOrder, so
    // on equal sortOrder a group precedes an item and each kind keeps its given order. `items`
    // and `folders` come in sortOrder order, as the store fetches them. O(n log n).
    static QList<TrayDeckNode> rootNodes(const QList<BookmarkItem*>& items,
                                            const QList<BookmarkFolder*>& folders,
                                            const std::optional<QUuid>& activeWorkspaceID);

    // The children of `folder`: its subgroups, then its items, stably sorted by sortOrder. No
    // filter, no depth limit. O(n log n).
    static QList<TrayDeckNode> children(const BookmarkFolder& folder);

private:
    BookmarkItem* m_item = nullptr;
    BookmarkFolder* m_folder = nullptr;
};
