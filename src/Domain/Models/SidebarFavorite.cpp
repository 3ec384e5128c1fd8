#include "Domain/Models/SidebarFavorite.h"

namespace {

// The URL's path without a trailing slash ("/" stays "/"), as a path string is kept.
QString pathOf(const QUrl& url)
{
    QString path = url.path();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString lastPathComponent(const QString& path)
{
    if (path == u"/")
        return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

SidebarFavorite::SidebarFavorite(QObject* parent)
    : PersistentModel(parent)
{
}

SidebarFavorite::SidebarFavorite(const QUrl& url, SidebarFavoriteKind kind,
                                 const std::optional<QString>& displayName,
                                 const std::optional<QByteArray>& bookmarkData, qint64 sortOrder)
    : m_kindRaw(rawName(kind))
    , m_pathString(pathOf(url))
    , m_bookmarkData(bookmarkData)
    , m_sortOrder(sortOrder)
{
    m_displayName = displayName ? *displayName : lastPathComponent(m_pathString);
}

void SidebarFavorite::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void SidebarFavorite::setKindRaw(const QString& value)
{
    if (assign(m_kindRaw, value))
        emit kindRawChanged();
}

void SidebarFavorite::setDisplayName(const QString& value)
{
    if (assign(m_displayName, value))
        emit displayNameChanged();
}

void SidebarFavorite::setPathString(const QString& value)
{
    if (assign(m_pathString, value))
        emit pathStringChanged();
}

void SidebarFavorite::setBookmarkData(const std::optional<QByteArray>& value)
{
    if (assign(m_bookmarkData, value))
        emit bookmarkDataChanged();
}

void SidebarFavorite::setSortOrder(qint64 value)
{
    if (assign(m_sortOrder, value))
        emit sortOrderChanged();
}

void SidebarFavorite::setCreatedAt(const QDateTime& value)
{
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}

SidebarFavoriteKind SidebarFavorite::kindFromRaw(QStringView raw)
{
    return fromRaw<SidebarFavoriteKind>(raw).value_or(SidebarFavoriteKind::custom);
}
