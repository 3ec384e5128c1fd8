#pragma once

#include "Domain/Models/PersistentModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class BookmarkItem;
Q_MOC_INCLUDE("Domain/Models/BookmarkItem.h")

// A named group of the deck: holds entries (`items`) and further groups (`subfolders`), may sit
// inside another group and may belong to one workspace. Both relationships keep their two ends in
// step: setting an entry's folder or a group's parent moves it between the groups' lists. Deleting
// a group through the model context deletes its whole subtree. Main thread only.
class BookmarkFolder : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    // Named `parent` in the store; the accessor is `parentFolder` so that QObject::parent() stays.
    Q_PROPERTY(BookmarkFolder* parent READ parentFolder WRITE setParentFolder NOTIFY parentChanged)
    Q_PROPERTY(QString iconSymbol READ iconSymbol WRITE setIconSymbol NOTIFY iconSymbolChanged)
    Q_PROPERTY(std::optional<QUuid> workspaceID READ workspaceID WRITE setWorkspaceID NOTIFY
                   workspaceIDChanged)
    Q_PROPERTY(QList<BookmarkItem*> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QList<BookmarkFolder*> subfolders READ subfolders NOTIFY subfoldersChanged)

public:
    Q_INVOKABLE explicit BookmarkFolder(QObject* parent = nullptr);
    BookmarkFolder(const QString& name, qint64 sortOrder, BookmarkFolder* parentFolder,
                   std::optional<QUuid> workspaceID);
    ~BookmarkFolder() override;

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    qint64 sortOrder() const { return m_sortOrder; }
    QDateTime createdAt() const { return m_createdAt; }
    BookmarkFolder* parentFolder() const { return m_parentFolder; }
    QString iconSymbol() const { return m_iconSymbol; }
    std::optional<QUuid> workspaceID() const { return m_workspaceID; }
    // The entries and groups directly inside this group, in no particular order.
    QList<BookmarkItem*> items() const { return m_items; }
    QList<BookmarkFolder*> subfolders() const { return m_subfolders; }

    void setId(const QUuid& value);
    void setName(const QString& value);
    void setSortOrder(qint64 value);
    void setCreatedAt(const QDateTime& value);
    // Moves this group under `folder` (none: the top level). A move that would put the group
    // inside itself or its own subtree is refused and changes nothing.
    void setParentFolder(BookmarkFolder* folder);
    void setIconSymbol(const QString& value);
    void setWorkspaceID(const std::optional<QUuid>& value);

    // The list ends of the relationships: they set or clear the other end.
    void addItem(BookmarkItem* item);
    void removeItem(BookmarkItem* item);
    void addSubfolder(BookmarkFolder* folder);
    void removeSubfolder(BookmarkFolder* folder);

    // Whether `folder` is this group or lies anywhere below it.
    bool containsInSubtree(const BookmarkFolder* folder) const;

signals:
    void idChanged();
    void nameChanged();
    void sortOrderChanged();
    void createdAtChanged();
    void parentChanged();
    void iconSymbolChanged();
    void workspaceIDChanged();
    void itemsChanged();
    void subfoldersChanged();

private:
    friend class BookmarkItem;
    void attachItem(BookmarkItem* item);
    void detachItem(BookmarkItem* item);

    QUuid m_id = QUuid::createUuid();
    QString m_name;
    qint64 m_sortOrder = 0;
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
    BookmarkFolder* m_parentFolder = nullptr;
    QString m_iconSymbol = QStringLiteral("folder.fill");
    std::optional<QUuid> m_workspaceID;
    QList<BookmarkItem*> m_items;
    QList<BookmarkFolder*> m_subfolders;
};
