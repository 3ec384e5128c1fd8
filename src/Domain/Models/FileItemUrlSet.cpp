#include "Domain/Models/FileItemUrlSet.h"

FileItemUrlSet::FileItemUrlSet(const QSet<QUrl>& urls)
    : m_urls(urls)
{
    m_fileNames.reserve(urls.size());
    for (const QUrl& url : urls)
        m_fileNames.insert(url.fileName());
}

FileItemUrlSet::FileItemUrlSet(const QUrl& url)
    : FileItemUrlSet(QSet<QUrl>{url})
{
}

bool FileItemUrlSet::contains(const FileItem& item) const
{
    return !m_urls.isEmpty() && m_fileNames.contains(item.urlFileName())
           && m_urls.contains(item.url());
}
