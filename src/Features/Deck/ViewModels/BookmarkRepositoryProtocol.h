#pragma once

#include "Domain/Models/BookmarkNode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class BookmarkFolder;
class BookmarkItem;

// Reading and changing the deck tree: top-level entries and folder groups, each group holding
// further groups and entries. A level is the top level (no folder) or one group's children; its
// nodes share one `sortOrder` sequence. Every operation may throw the store's error or a
// BookmarkError unchanged. Main thread only.
class BookmarkRepositoryProtocol {
public:
    virtual ~BookmarkRepositoryProtocol() = default;

    // The top level in display order: ascending sort order, ties keeping groups first.
    virtual QList<BookmarkNode> rootNodes() = 0;
    // The group's level in display order, as `rootNodes`.
    virtual QList<BookmarkNode> children(BookmarkFolder& folder) = 0;
    // One past the greatest sort order of the level (none: the top level), 0 when it is empty.
    virtual qint64 nextSortOrder(BookmarkFolder* folder) = 0;

    // One new entry per URL at the end of the level, named after its last path component; saves
    // and announces. Stops at the first URL that cannot be bookmarked, leaving earlier ones
    // inserted unsaved.
    virtual void addItems(const QList<QUrl>& urls, BookmarkFolder* folder) = 0;
    // A new group at the end of the level; a workspace binding only at the top level. Saves and
    // announces.
    virtual BookmarkFolder* addFolder(const QString& name, BookmarkFolder* parent,
                                      const std::optional<QUuid>& workspaceID) = 0;
    // A new entry at the end of the level, inserted but neither saved nor announced.
    virtual BookmarkItem* insertItem(const QString& name, const QByteArray& bookmarkData,
                                     BookmarkFolder* folder) = 0;
    // A separator at `index` (clamped) of the group's level; renumbers the level 0…n−1, saves and
    // announces.
    virtual BookmarkItem* addSeparator(BookmarkFolder& folder, qsizetype index) = 0;
    // Stores the trimmed name, saves and announces; an empty trimmed name changes nothing.
    virtual void rename(const BookmarkNode& node, const QString& name) = 0;
    // Re-parents the node and places it at `index` (clamped) of the target level, renumbering it;
    // saves and announces. Refuses, silently, a separator at the top level, a group into its own
    // subtree and a workspace-bound group into any group.
    virtual void move(const BookmarkNode& node, BookmarkFolder* target, qsizetype index) = 0;
    // Deletes the node (a group with everything inside it); saves and announces.
    virtual void remove(const BookmarkNode& node) = 0;
};
