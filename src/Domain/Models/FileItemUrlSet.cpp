/*
 * Keeps URLs in two sets, plain local ones as paths and the rest whole. `FileItem::localPath`
 * decides the set on insertion, removal and lookup alike, so a URL is sought where it was stored.
 */
#include "Domain/Models/FileItemUrlSet.h"

#include <QHashFunctions>

namespace {

// Takes a view, so a piece of a path and an item's own name hash alike without a copy.
size_t nameHash(QStringView name)
{
    return qHash(name);
}

// The last path component of a local path: what `urlFileName` gives for its URL.
QStringView lastComponent(const QString& path)
{
    return QStringView(path).mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

FileItemUrlSet::FileItemUrlSet(const QSet<QUrl>& urls)
{
    m_nameHashes.reserve(urls.size());
    m_localPaths.reserve(urls.size());
    for (const QUrl& url : urls)
        insert(url);
}

FileItemUrlSet::FileItemUrlSet(const QUrl& url)
{
    insert(url);
}

bool FileItemUrlSet::insert(const QUrl& url)
{
    QString path = FileItem::localPath(url);
    if (path.isNull()) {
        if (m_otherURLs.contains(url))
            return false;
        m_nameHashes.insert(nameHash(url.fileName()));
        m_otherURLs.insert(url);
        return true;
    }
    // Comparing the size before and after reveals a duplicate without a second lookup.
    const qsizetype before = m_localPaths.size();
    m_nameHashes.insert(nameHash(lastComponent(path)));
    m_localPaths.insert(std::move(path));
    return m_localPaths.size() != before;
}

void FileItemUrlSet::remove(const QUrl& url)
{
    // The name's hash stays, because another URL in the set may end in the same name.
    const QString path = FileItem::localPath(url);
    if (path.isNull())
        m_otherURLs.remove(url);
    else
        m_localPaths.remove(path);
}

bool FileItemUrlSet::contains(const QUrl& url) const
{
    const QString path = FileItem::localPath(url);
    return path.isNull() ? m_otherURLs.contains(url) : m_localPaths.contains(path);
}

bool FileItemUrlSet::contains(const FileItem& item) const
{
    // A matching hash proves nothing, as names repeat across folders and hashes can collide, so
    // the full test follows.
    if (isEmpty() || !m_nameHashes.contains(nameHash(item.urlFileName())))
        return false;
    const QString path = item.localPath();
    return path.isNull() ? m_otherURLs.contains(item.url()) : m_localPaths.contains(path);
}
