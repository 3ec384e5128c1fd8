#pragma once

#include "Domain/Models/PersistentModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

class BookmarkFolder;
Q_MOC_INCLUDE("Domain/Models/BookmarkFolder.h")

// One entry of the deck: a bookmark of a file or folder with its display name, or a separator
// (empty name, empty bookmark data). `folder` is the group holding it, none at the top level.
// Main thread only.
class BookmarkItem : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(
        QByteArray bookmarkData READ bookmarkData WRITE setBookmarkData NOTIFY bookmarkDataChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)
    Q_PROPERTY(BookmarkFolder* folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool isSeparator READ isSeparator WRITE setIsSeparator NOTIFY isSeparatorChanged)

public:
    Q_INVOKABLE explicit BookmarkItem(QObject* parent = nullptr);
    BookmarkItem(const QString& name, const QByteArray& bookmarkData, qint64 sortOrder,
                 BookmarkFolder* folder, bool isSeparator);
    ~BookmarkItem() override;

    QUuid id() const { return m_id; }
    QString name() const { return m_name; }
    QByteArray bookmarkData() const { return m_bookmarkData; }
    qint64 sortOrder() const { return m_sortOrder; }
    QDateTime createdAt() const { return m_createdAt; }
    BookmarkFolder* folder() const { return m_folder; }
    bool isSeparator() const { return m_isSeparator; }

    void setId(const QUuid& value);
    void setName(const QString& value);
    void setBookmarkData(const QByteArray& value);
    void setSortOrder(qint64 value);
    void setCreatedAt(const QDateTime& value);
    // Moves the entry into `folder`'s items (none: the top level), out of its previous group's.
    void setFolder(BookmarkFolder* folder);
    void setIsSeparator(bool value);

signals:
    void idChanged();
    void nameChanged();
    void bookmarkDataChanged();
    void sortOrderChanged();
    void createdAtChanged();
    void folderChanged();
    void isSeparatorChanged();

private:
    friend class BookmarkFolder;

    QUuid m_id = QUuid::createUuid();
    QString m_name;
    QByteArray m_bookmarkData;
    qint64 m_sortOrder = 0;
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
    BookmarkFolder* m_folder = nullptr;
    bool m_isSeparator = false;
};
