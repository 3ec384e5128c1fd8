#include "Features/Deck/ViewModels/BookmarkRepository.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/ItemReference.h"

#include <algorithm>

namespace {

QList<BookmarkNode> displayOrder(const QList<BookmarkFolder*>& folders,
                                 const QList<BookmarkItem*>& items)
{
    QList<BookmarkNode> nodes;
    nodes.reserve(folders.size() + items.size());
    for (BookmarkFolder* folder : folders)
        nodes.append(BookmarkNode::folder(folder));
    for (BookmarkItem* item : items)
        nodes.append(BookmarkNode::item(item));
    std::stable_sort(nodes.begin(), nodes.end(), [](const BookmarkNode& a, const BookmarkNode& b) {
        return a.sortOrder() < b.sortOrder();
    });
    return nodes;
}

void setSortOrder(const BookmarkNode& node, qint64 order)
{
    if (BookmarkItem* item = node.asItem())
        item->setSortOrder(order);
    else
        node.asFolder()->setSortOrder(order);
}

} // namespace

BookmarkRepository::BookmarkRepository(ModelContext& context)
    : m_context(context)
{
}

QList<BookmarkNode> BookmarkRepository::rootNodes()
{
    const QList<BookmarkItem*> items =
        m_context.fetch<BookmarkItem>([](const BookmarkItem& item) { return !item.folder(); });
    const QList<BookmarkFolder*> folders = m_context.fetch<BookmarkFolder>(
        [](const BookmarkFolder& folder) { return !folder.parentFolder(); });
    return displayOrder(folders, items);
}

QList<BookmarkNode> BookmarkRepository::children(BookmarkFolder& folder)
{
    return displayOrder(folder.subfolders(), folder.items());
}

QList<BookmarkNode> BookmarkRepository::level(BookmarkFolder* folder)
{
    return folder ? children(*folder) : rootNodes();
}

qint64 BookmarkRepository::nextSortOrder(BookmarkFolder* folder)
{
    const QList<BookmarkNode> nodes = level(folder);
    if (nodes.isEmpty())
        return 0;
    qint64 greatest = nodes.first().sortOrder();
    for (const BookmarkNode& node : nodes)
        greatest = std::max(greatest, node.sortOrder());
    return greatest + 1;
}

void BookmarkRepository::addItems(const QList<QUrl>& urls, BookmarkFolder* folder)
{
    qint64 order = nextSortOrder(folder);
    for (const QUrl& url : urls) {
        const QByteArray data = ItemReference::createScopedOrPlain(url);
        m_context.insert(std::make_unique<BookmarkItem>(FileNameBytes::displayed(url.fileName()),
                                                        data, order, folder, false));
        ++order;
    }
    saveAndNotify();
}

BookmarkFolder* BookmarkRepository::addFolder(const QString& name, BookmarkFolder* parent,
                                              const std::optional<QUuid>& workspaceID)
{
    auto* folder = m_context.insert(std::make_unique<BookmarkFolder>(
        name, nextSortOrder(parent), parent, parent ? std::nullopt : workspaceID));
    saveAndNotify();
    return folder;
}

BookmarkItem* BookmarkRepository::insertItem(const QString& name, const QByteArray& bookmarkData,
                                             BookmarkFolder* folder)
{
    return m_context.insert(
        std::make_unique<BookmarkItem>(name, bookmarkData, nextSortOrder(folder), folder, false));
}

BookmarkItem* BookmarkRepository::addSeparator(BookmarkFolder& folder, qsizetype index)
{
    auto* separator =
        m_context.insert(std::make_unique<BookmarkItem>(QString(), QByteArray(), 0, &folder, true));
    QList<BookmarkNode> nodes = children(folder);
    nodes.removeIf([&](const BookmarkNode& node) { return node.id() == separator->id(); });
    placeAndRenumber(nodes, BookmarkNode::item(separator), index);
    saveAndNotify();
    return separator;
}

void BookmarkRepository::rename(const BookmarkNode& node, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    if (BookmarkItem* item = node.asItem())
        item->setName(trimmed);
    else
        node.asFolder()->setName(trimmed);
    saveAndNotify();
}

void BookmarkRepository::move(const BookmarkNode& node, BookmarkFolder* target, qsizetype index)
{
    if (BookmarkItem* item = node.asItem()) {
        if (item->isSeparator() && !target)
            return;
        item->setFolder(target);
    } else {
        BookmarkFolder* folder = node.asFolder();
        if (target && (isDescendantOrSelf(*target, *folder) || folder->workspaceID()))
            return;
        folder->setParentFolder(target);
    }
    QList<BookmarkNode> nodes = level(target);
    nodes.removeIf([&](const BookmarkNode& other) { return other.id() == node.id(); });
    placeAndRenumber(nodes, node, index);
    saveAndNotify();
}

void BookmarkRepository::remove(const BookmarkNode& node)
{
    if (BookmarkItem* item = node.asItem())
        m_context.remove(item);
    else
        m_context.remove(node.asFolder());
    saveAndNotify();
}

bool BookmarkRepository::isDescendantOrSelf(const BookmarkFolder& candidate,
                                            const BookmarkFolder& ancestor)
{
    for (const BookmarkFolder* folder = &candidate; folder; folder = folder->parentFolder()) {
        if (folder->id() == ancestor.id())
            return true;
    }
    return false;
}

void BookmarkRepository::placeAndRenumber(QList<BookmarkNode> nodes, const BookmarkNode& node,
                                          qsizetype index)
{
    const qsizetype position = std::clamp<qsizetype>(index, 0, nodes.size());
    nodes.insert(position, node);
    for (qsizetype order = 0; order < nodes.size(); ++order)
        setSortOrder(nodes[order], order);
}

void BookmarkRepository::saveAndNotify()
{
    m_context.save();
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeBookmarksDidChange);
}
