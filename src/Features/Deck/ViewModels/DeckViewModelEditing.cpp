#include "Features/Deck/ViewModels/DeckViewModel.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckUndoCommand.h"

namespace {

std::optional<QUuid> idOf(const BookmarkFolder* folder)
{
    return folder ? std::optional<QUuid>(folder->id()) : std::nullopt;
}

} // namespace

std::optional<BookmarkNode> DeckViewModel::findNode(const QUuid& id)
{
    const std::function<std::optional<BookmarkNode>(const QList<BookmarkNode>&)> search =
        [&](const QList<BookmarkNode>& nodes) -> std::optional<BookmarkNode> {
        for (const BookmarkNode& node : nodes) {
            if (node.id() == id)
                return node;
            if (BookmarkFolder* group = node.asFolder()) {
                if (auto found = search(levelOrEmpty(group)))
                    return found;
            }
        }
        return std::nullopt;
    };
    return search(levelOrEmpty(nullptr));
}

BookmarkFolder* DeckViewModel::existingFolder(const std::optional<QUuid>& id)
{
    if (!id)
        return nullptr;
    const std::optional<BookmarkNode> node = findNode(*id);
    return node ? node->asFolder() : nullptr;
}

std::optional<BookmarkNode> DeckViewModel::lastAdded(BookmarkFolder* folder,
                                                           const QList<BookmarkNode>& allRoot)
{
    const QList<BookmarkNode> level = folder ? levelOrEmpty(folder) : allRoot;
    std::optional<BookmarkNode> last;
    for (const BookmarkNode& node : level) {
        if (!last || node.sortOrder() > last->sortOrder())
            last = node;
    }
    return last;
}

void DeckViewModel::remove(const BookmarkNode& node)
{
    if (BookmarkFolder* group = node.asFolder()) {
        const FolderSnapshot snapshot{group->name(), idOf(group->parentFolder())};
        try {
            m_repository.remove(node);
        } catch (const AppError& error) {
            report(QStringLiteral("remove folder failed: "), error);
            return;
        }
        registerAddFolderUndo(snapshot, L10n::text("undo.remove_bookmark"));
        return;
    }
    BookmarkItem* item = node.asItem();
    if (item->isSeparator()) {
        const std::optional<QUuid> groupID = idOf(item->folder());
        try {
            m_repository.remove(node);
        } catch (const AppError& error) {
            report(QStringLiteral("remove separator failed: "), error);
            return;
        }
        registerUndo([groupID](DeckViewModel& model) { model.restoreSeparator(groupID); },
                     L10n::text("undo.remove_separator"));
        return;
    }
    const ItemSnapshot snapshot{item->name(), item->bookmarkData(), idOf(item->folder())};
    try {
        m_repository.remove(node);
    } catch (const AppError& error) {
        report(QStringLiteral("remove item failed: "), error);
        return;
    }
    registerAddItemUndo(snapshot, L10n::text("undo.remove_bookmark"));
}

void DeckViewModel::finishRename(const BookmarkNode& node, const QString& newName)
{
    const QString oldName = node.name();
    const QUuid id = node.id();
    try {
        m_repository.rename(node, newName);
        registerUndo(
            [id, oldName](DeckViewModel& model) {
                if (const auto current = model.findNode(id)) {
                    try {
                        model.m_repository.rename(*current, oldName);
                    } catch (const AppError&) {
                    }
                }
            },
            L10n::text("undo.rename"));
    } catch (const AppError& error) {
        report(QStringLiteral("rename failed: "), error);
    }
    setRenamingNodeID(std::nullopt);
}

void DeckViewModel::addSeparator(const BookmarkNode& node, BookmarkFolder& group)
{
    const QList<BookmarkNode> children = levelOrEmpty(&group);
    qsizetype position = children.size();
    for (qsizetype index = 0; index < children.size(); ++index) {
        if (children[index].id() == node.id()) {
            position = index + 1;
            break;
        }
    }
    try {
        BookmarkItem* separator = m_repository.addSeparator(group, position);
        registerRemoveUndo(BookmarkNode::item(separator), L10n::text("undo.add_separator"));
    } catch (const AppError& error) {
        report(QStringLiteral("addSeparator failed: "), error);
    }
}

void DeckViewModel::move(const BookmarkNode& node, BookmarkFolder* folder, qsizetype index)
{
    try {
        m_repository.move(node, folder, index);
    } catch (const AppError& error) {
        report(QStringLiteral("move failed: "), error);
    }
}

void DeckViewModel::moveWithinSiblings(const BookmarkNode& node, int direction,
                                             BookmarkFolder* folder)
{
    const QList<BookmarkNode> level = levelOrEmpty(folder);
    qsizetype index = -1;
    for (qsizetype position = 0; position < level.size(); ++position) {
        if (level[position].id() == node.id()) {
            index = position;
            break;
        }
    }
    if (index < 0)
        return;
    qsizetype target = std::min(index + direction, level.size() - 1);
    if (target < 0) {
        if (index == 0)
            return;
        target = 0;
    }
    if (target == index)
        return;
    move(node, folder, target);
}

void DeckViewModel::registerUndo(UndoHandler handler, const QString& actionName)
{
    if (!m_undoManager)
        return;
    if (m_runningUndoStep) {
        m_runningUndoStep->record(std::move(handler));
        return;
    }
    m_undoManager->push(new DeckUndoCommand(*this, std::move(handler), actionName));
}

void DeckViewModel::registerRemoveUndo(const BookmarkNode& node, const QString& actionName)
{
    const QUuid id = node.id();
    registerUndo(
        [id](DeckViewModel& model) {
            if (const auto current = model.findNode(id))
                model.remove(*current);
        },
        actionName);
}

void DeckViewModel::registerAddItemUndo(const ItemSnapshot& snapshot,
                                              const QString& actionName)
{
    registerUndo([snapshot](DeckViewModel& model) { model.restoreItem(snapshot); },
                 actionName);
}

void DeckViewModel::registerAddFolderUndo(const FolderSnapshot& snapshot,
                                                const QString& actionName)
{
    registerUndo([snapshot](DeckViewModel& model) { model.restoreFolder(snapshot); },
                 actionName);
}

void DeckViewModel::restoreItem(const ItemSnapshot& snapshot)
{
    // Saved and announced at once: left pending, the entry would be lost if nothing else saved
    // before quitting, and the deck and its backup would not see it.
    try {
        BookmarkItem* item = m_repository.insertItem(snapshot.name, snapshot.bookmarkData,
                                                     existingFolder(snapshot.folderID));
        if (ModelContext* context = item->modelContext()) {
            context->save();
            NotificationCenter::defaultCenter().post(
                NotificationName::tessaplumeBookmarksDidChange);
        }
    } catch (const AppError&) {
    }
}

void DeckViewModel::restoreFolder(const FolderSnapshot& snapshot)
{
    try {
        m_repository.addFolder(snapshot.name, existingFolder(snapshot.parentID), std::nullopt);
    } catch (const AppError&) {
    }
}

void DeckViewModel::restoreSeparator(const std::optional<QUuid>& groupID)
{
    BookmarkFolder* group = existingFolder(groupID);
    if (!group)
        return;
    try {
        m_repository.addSeparator(*group, levelOrEmpty(group).size());
    } catch (const AppError&) {
    }
}
