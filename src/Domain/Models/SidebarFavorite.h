#pragma once

#include "Domain/Models/PersistentModel.h"
#include "Domain/Models/SidebarFavoriteKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// One folder of the sidebar's favourites: a standard folder by kind, or a folder the user chose
// (kind `custom`, identified by its bookmark and path). Main thread only.
class SidebarFavorite : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString kindRaw READ kindRaw WRITE setKindRaw NOTIFY kindRawChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString pathString READ pathString WRITE setPathString NOTIFY pathStringChanged)
    Q_PROPERTY(std::optional<QByteArray> bookmarkData READ bookmarkData WRITE setBookmarkData NOTIFY
                   bookmarkDataChanged)
    Q_PROPERTY(qint64 sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QDateTime createdAt READ createdAt WRITE setCreatedAt NOTIFY createdAtChanged)

public:
    Q_INVOKABLE explicit SidebarFavorite(QObject* parent = nullptr);
    // `displayName` none takes the URL's last path component; a given empty name stays empty.
    SidebarFavorite(const QUrl& url, SidebarFavoriteKind kind,
                    const std::optional<QString>& displayName,
                    const std::optional<QByteArray>& bookmarkData, qint64 sortOrder);

    QUuid id() const { return m_id; }
    QString kindRaw() const { return m_kindRaw; }
    QString displayName() const { return m_displayName; }
    QString pathString() const { return m_pathString; }
    std::optional<QByteArray> bookmarkData() const { return m_bookmarkData; }
    qint64 sortOrder() const { return m_sortOrder; }
    QDateTime createdAt() const { return m_createdAt; }

    void setId(const QUuid& value);
    void setKindRaw(const QString& value);
    void setDisplayName(const QString& value);
    void setPathString(const QString& value);
    void setBookmarkData(const std::optional<QByteArray>& value);
    void setSortOrder(qint64 value);
    void setCreatedAt(const QDateTime& value);

    // The stored kind; a name that matches no kind (other letter case, empty) counts as `custom`.
    SidebarFavoriteKind kind() const { return kindFromRaw(m_kindRaw); }
    static SidebarFavoriteKind kindFromRaw(QStringView raw);

signals:
    void idChanged();
    void kindRawChanged();
    void displayNameChanged();
    void pathStringChanged();
    void bookmarkDataChanged();
    void sortOrderChanged();
    void createdAtChanged();

private:
    QUuid m_id = QUuid::createUuid();
    QString m_kindRaw = QStringLiteral("custom");
    QString m_displayName;
    QString m_pathString;
    std::optional<QByteArray> m_bookmarkData;
    qint64 m_sortOrder = 0;
    QDateTime m_createdAt = QDateTime::currentDateTimeUtc();
};
