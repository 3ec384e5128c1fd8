#include "Common/Utilities/ConcurrentURLCollector.h"

void ConcurrentURLCollector::append(const QUrl& url)
{
    QMutexLocker lock(&m_lock);
    m_urls.append(url);
}

QList<QUrl> ConcurrentURLCollector::urls() const
{
    QMutexLocker lock(&m_lock);
    return m_urls;
}
