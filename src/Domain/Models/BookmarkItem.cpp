/*
 * Holds one entry's fields and its link to the group containing it. setFolder carries out each
 * move: it changes the pointer, then has the old group drop the entry and the new one take it. The
 * group's addItem and removeItem end up here as well.
 */
#include "Domain/Models/BookmarkItem.h"

#include "Domain/Models/BookmarkFolder.h"

BookmarkItem::BookmarkItem(QObject* parent)
    : PersistentModel(parent)
{
}

BookmarkItem::BookmarkItem(const QString& name, const QByteArray& bookmarkData, qint64 sortOrder,
                           BookmarkFolder* folder, bool isSeparator)
    : m_name(name)
    , m_bookmarkData(bookmarkData)
    , m_sortOrder(sortOrder)
    , m_isSeparator(isSeparator)
{
    setFolder(folder);
}

BookmarkItem::~BookmarkItem()
{
    // Edits the list directly, so the group emits no itemsChanged while the entry is being
    // destroyed.
    if (m_folder)
        m_folder->m_items.removeOne(this);
}

void BookmarkItem::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void BookmarkItem::setName(const QString& value)
{
    if (assign(m_name, value))
        emit nameChanged();
}

void BookmarkItem::setBookmarkData(const QByteArray& value)
{
    if (assign(m_bookmarkData, value))
        emit bookmarkDataChanged();
}

void BookmarkItem::setSortOrder(qint64 value)
{
    if (assign(m_sortOrder, value))
        emit sortOrderChanged();
}

void BookmarkItem::setCreatedAt(const QDateTime& value)
{
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}

void BookmarkItem::setFolder(BookmarkFolder* folder)
{
    // Without this return, setting the same group again would move the entry to the end of the
    // list and emit needless signals.
    if (m_folder == folder)
        return;
    BookmarkFolder* previous = m_folder;
    m_folder = folder;
    if (previous)
        previous->detachItem(this);
    if (folder)
        folder->attachItem(this);
    emit folderChanged();
}

void BookmarkItem::setIsSeparator(bool value)
{
    if (assign(m_isSeparator, value))
        emit isSeparatorChanged();
}
