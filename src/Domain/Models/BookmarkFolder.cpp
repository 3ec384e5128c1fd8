/*
 * Keeps the tree of groups and their entries, with each link stored at both ends. The child's
 * setter, setParentFolder here or BookmarkItem::setFolder, carries out a move; the add and remove
 * methods only forward to it. The destructor unlinks its neighbours directly and emits no signals.
 */
#include "Domain/Models/BookmarkFolder.h"

#include "Domain/Models/BookmarkItem.h"

BookmarkFolder::BookmarkFolder(QObject* parent)
    : PersistentModel(parent)
{
}

BookmarkFolder::BookmarkFolder(const QString& name, qint64 sortOrder, BookmarkFolder* parentFolder,
                               std::optional<QUuid> workspaceID)
    : m_name(name)
    , m_sortOrder(sortOrder)
    , m_workspaceID(workspaceID)
{
    // Goes through the setter, not the initialiser list, so that the parent's m_subfolders gains
    // this group too.
    setParentFolder(parentFolder);
}

BookmarkFolder::~BookmarkFolder()
{
    // Objects die in any order (a context tears down all at once): never leave a pointer to us.
    for (BookmarkItem* item : std::as_const(m_items))
        item->m_folder = nullptr;
    // Subgroups are only unlinked here, not deleted.
    for (BookmarkFolder* folder : std::as_const(m_subfolders))
        folder->m_parentFolder = nullptr;
    if (m_parentFolder)
        m_parentFolder->m_subfolders.removeOne(this);
}

void BookmarkFolder::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void BookmarkFolder::setName(const QString& value)
{
    if (assign(m_name, value))
        emit nameChanged();
}

void BookmarkFolder::setSortOrder(qint64 value)
{
    if (assign(m_sortOrder, value))
        emit sortOrderChanged();
}

void BookmarkFolder::setCreatedAt(const QDateTime& value)
{
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}

void BookmarkFolder::setParentFolder(BookmarkFolder* folder)
{
    if (m_parentFolder == folder)
        return;
    // A cycle would make the subtree endless, and deleting it would never finish.
    if (folder && containsInSubtree(folder))
        return;
    // The pointer changes before either list signal, so a slot run by them already reads the new
    // parent. The new parent's list gains this group only after the old parent has signalled.
    BookmarkFolder* previous = m_parentFolder;
    m_parentFolder = folder;
    if (previous) {
        previous->m_subfolders.removeOne(this);
        emit previous->subfoldersChanged();
    }
    if (folder) {
        folder->m_subfolders.append(this);
        emit folder->subfoldersChanged();
    }
    emit parentChanged();
}

void BookmarkFolder::setIconSymbol(const QString& value)
{
    if (assign(m_iconSymbol, value))
        emit iconSymbolChanged();
}

void BookmarkFolder::setWorkspaceID(const std::optional<QUuid>& value)
{
    if (assign(m_workspaceID, value))
        emit workspaceIDChanged();
}

void BookmarkFolder::addItem(BookmarkItem* item)
{
    if (item)
        item->setFolder(this);
}

void BookmarkFolder::removeItem(BookmarkItem* item)
{
    if (item && item->folder() == this)
        item->setFolder(nullptr);
}

void BookmarkFolder::addSubfolder(BookmarkFolder* folder)
{
    if (folder)
        folder->setParentFolder(this);
}

void BookmarkFolder::removeSubfolder(BookmarkFolder* folder)
{
    // Without the parent check, a call on the wrong group would pull `folder` out of the group it
    // really sits in.
    if (folder && folder->parentFolder() == this)
        folder->setParentFolder(nullptr);
}

bool BookmarkFolder::containsInSubtree(const BookmarkFolder* folder) const
{
    // Climbs from `folder` towards the root, which ends because setParentFolder refuses cycles.
    // With A holding B and B holding C, asking A about C visits C, B and A and gives true; null
    // gives false.
    for (const BookmarkFolder* current = folder; current; current = current->m_parentFolder) {
        if (current == this)
            return true;
    }
    return false;
}

void BookmarkFolder::attachItem(BookmarkItem* item)
{
    // Updates the list end only; BookmarkItem::setFolder has already set the entry's own pointer.
    m_items.append(item);
    emit itemsChanged();
}

void BookmarkFolder::detachItem(BookmarkItem* item)
{
    if (m_items.removeOne(item))
        emit itemsChanged();
}
