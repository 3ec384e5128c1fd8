/*
 * Implements the construction and the setters of a saved tab. Each setter passes the member and
 * the new value to the inherited assign and emits its change signal only when that returns true,
 * so a new property should follow the same path and not write its member directly.
 */
#include "Domain/Models/TabSession.h"

TabSession::TabSession(QObject* parent)
    : PersistentModel(parent)
{
}

// Takes no parent and leaves the id and creation time to their member initialisers, so each call
// makes a tab with a fresh UUID. The view mode is reduced to its raw name here.
TabSession::TabSession(const QString& panelRaw, qint64 index, const QString& urlPath,
                       const std::optional<QByteArray>& bookmarkData, FileListViewMode viewMode,
                       double iconSize, bool isActive)
    : m_panelRaw(panelRaw)
    , m_index(index)
    , m_urlPath(urlPath)
    , m_bookmarkData(bookmarkData)
    , m_viewModeRaw(rawName(viewMode))
    , m_iconSize(iconSize)
    , m_isActive(isActive)
{
}

void TabSession::setId(const QUuid& value)
{
    if (assign(m_id, value))
        emit idChanged();
}

void TabSession::setPanelRaw(const QString& value)
{
    if (assign(m_panelRaw, value))
        emit panelRawChanged();
}

void TabSession::setIndex(qint64 value)
{
    // No range check: a negative or duplicate position is stored as given.
    if (assign(m_index, value))
        emit indexChanged();
}

void TabSession::setUrlPath(const QString& value)
{
    if (assign(m_urlPath, value))
        emit urlPathChanged();
}

void TabSession::setBookmarkData(const std::optional<QByteArray>& value)
{
    if (assign(m_bookmarkData, value))
        emit bookmarkDataChanged();
}

void TabSession::setViewModeRaw(const QString& value)
{
    if (assign(m_viewModeRaw, value))
        emit viewModeRawChanged();
}

void TabSession::setIconSize(double value)
{
    if (assign(m_iconSize, value))
        emit iconSizeChanged();
}

void TabSession::setIsActive(bool value)
{
    if (assign(m_isActive, value))
        emit isActiveChanged();
}

void TabSession::setCreatedAt(const QDateTime& value)
{
    if (assign(m_createdAt, value))
        emit createdAtChanged();
}
