#pragma once

#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"

class ModelContext;

// The deck tree in the object store's main context. Keeps no cache: every call reads the context
// anew (the top level is a fetch of every entry and group, O(n)). Every change is saved at once
// and then announced with "TessaplumeBookmarksDidChange" (no object) on the default notification
// centre; a failing save throws and leaves the change pending in the context. Main thread only.
class BookmarkRepository : public BookmarkRepositoryProtocol {
public:
    explicit BookmarkRepository(ModelContext& context);

    QList<BookmarkNode> rootNodes() override;
    QList<BookmarkNode> children(BookmarkFolder& folder) override;
    qint64 nextSortOrder(BookmarkFolder* folder) override;
    void addItems(const QList<QUrl>& urls, BookmarkFolder* folder) override;
    BookmarkFolder* addFolder(const QString& name, BookmarkFolder* parent,
                              const std::optional<QUuid>& workspaceID) override;
    BookmarkItem* insertItem(const QString& name, const QByteArray& bookmarkData,
                             BookmarkFolder* folder) override;
    BookmarkItem* addSeparator(BookmarkFolder& folder, qsizetype index) override;
    void rename(const BookmarkNode& node, const QString& name) override;
    void move(const BookmarkNode& node, BookmarkFolder* target, qsizetype index) override;
    void remove(const BookmarkNode& node) override;

    // Whether `candidate` is `ancestor` or lies below it, by walking the parent chain.
    static bool isDescendantOrSelf(const BookmarkFolder& candidate, const BookmarkFolder& ancestor);

private:
    QList<BookmarkNode> level(BookmarkFolder* folder);
    // Puts `node` at `index` (clamped) of `nodes` (which must not hold it) and numbers the list.
    static void placeAndRenumber(QList<BookmarkNode> nodes, const BookmarkNode& node,
                                 qsizetype index);
    void saveAndNotify();

    ModelContext& m_context;
};
