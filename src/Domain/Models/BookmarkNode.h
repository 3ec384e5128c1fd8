#pragma once

#include <QString>
#include <QUuid>

#include <variant>

class BookmarkFolder;
class BookmarkItem;

// One member of a level of the deck tree: an entry or a group, so that both can be listed and
// ordered together. Holds a pointer to the live object, so its fields always read the current
// values. Main thread only, like the objects it wraps.
class BookmarkNode {
public:
    static BookmarkNode item(BookmarkItem* item) { return BookmarkNode(item); }
    static BookmarkNode folder(BookmarkFolder* folder) { return BookmarkNode(folder); }

    bool isItem() const { return std::holds_alternative<BookmarkItem*>(m_object); }
    bool isFolder() const { return std::holds_alternative<BookmarkFolder*>(m_object); }
    // The wrapped object of the matching case, or none.
    BookmarkItem* asItem() const;
    BookmarkFolder* asFolder() const;

    QUuid id() const;
    QString name() const;
    qint64 sortOrder() const;

    // Same case and the same stored object; an entry never equals a group.
    bool operator==(const BookmarkNode&) const = default;

private:
    explicit BookmarkNode(BookmarkItem* item)
        : m_object(item)
    {
    }
    explicit BookmarkNode(BookmarkFolder* folder)
        : m_object(folder)
    {
    }

    friend size_t qHash(const BookmarkNode& node, size_t seed) noexcept;
    std::variant<BookmarkItem*, BookmarkFolder*> m_object;
};

// The case number first (0 entry, 1 group), then the object's identity.
size_t qHash(const BookmarkNode& node, size_t seed = 0) noexcept;
