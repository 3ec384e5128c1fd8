/*
 * Reads the fields that entries and groups have in common, letting the variant's active type
 * decide which object to ask.
 */
#include "Domain/Models/BookmarkNode.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"

#include <QHashFunctions>

BookmarkItem* BookmarkNode::asItem() const
{
    const auto* item = std::get_if<BookmarkItem*>(&m_object);
    return item ? *item : nullptr;
}

BookmarkFolder* BookmarkNode::asFolder() const
{
    const auto* folder = std::get_if<BookmarkFolder*>(&m_object);
    return folder ? *folder : nullptr;
}

QUuid BookmarkNode::id() const
{
    // The pointer is used unchecked, so the node must wrap a non-null, living object.
    return isItem() ? asItem()->id() : asFolder()->id();
}

QString BookmarkNode::name() const
{
    return isItem() ? asItem()->name() : asFolder()->name();
}

qint64 BookmarkNode::sortOrder() const
{
    return isItem() ? asItem()->sortOrder() : asFolder()->sortOrder();
}

size_t qHash(const BookmarkNode& node, size_t seed) noexcept
{
    const void* object = node.isItem() ? static_cast<const void*>(node.asItem())
                                       : static_cast<const void*>(node.asFolder());
    // Hashes the address, not the fields, so renaming or reordering the object leaves the hash
    // unchanged.
    return qHashMulti(seed, node.m_object.index(), object);
}
