#pragma once

#include "Infrastructure/CloudFolders/CloudItemError.h"
#include "Infrastructure/CloudFolders/CloudItemService.h"

#include <QHash>
#include <QList>
#include <QMutex>

// A cloud service for tests of the code above it: items are cloud items when given a status,
// downloads are recorded and either accepted or refused, and tests move items between states.
class FakeCloudItemService final : public CloudItemService {
public:
    enum class Status { notDownloaded, downloading, downloaded, gone };

    void setStatus(const QUrl& url, Status status)
    {
        QMutexLocker lock(&m_lock);
        m_statuses.insert(url, status);
    }
    void setRefusesRequests(bool refuses)
    {
        QMutexLocker lock(&m_lock);
        m_refuses = refuses;
    }

    QList<QUrl> downloadRequests() const
    {
        QMutexLocker lock(&m_lock);
        return m_downloads;
    }
    QList<QUrl> evictions() const
    {
        QMutexLocker lock(&m_lock);
        return m_evictions;
    }

    bool isCloudItem(const QUrl& url) const override
    {
        QMutexLocker lock(&m_lock);
        return m_statuses.value(url, Status::gone) != Status::gone;
    }

    void startDownload(const QUrl& url) override
    {
        QMutexLocker lock(&m_lock);
        if (m_refuses || m_statuses.value(url, Status::gone) == Status::gone)
            throw CloudItemError(CloudItemError::Case::notCloudItem, url.toLocalFile());
        m_downloads.append(url);
        if (m_statuses.value(url) == Status::notDownloaded)
            m_statuses.insert(url, Status::downloading);
    }

    void evict(const QUrl& url) override
    {
        QMutexLocker lock(&m_lock);
        if (m_refuses || m_statuses.value(url, Status::gone) == Status::gone)
            throw CloudItemError(CloudItemError::Case::notCloudItem, url.toLocalFile());
        m_evictions.append(url);
        m_statuses.insert(url, Status::notDownloaded);
    }

    CloudStatusCheck resolveStatuses(const QSet<QUrl>& urls) const override
    {
        QMutexLocker lock(&m_lock);
        CloudStatusCheck check;
        for (const QUrl& url : urls) {
            switch (m_statuses.value(url, Status::gone)) {
            case Status::downloaded:
                check.completed.insert(url);
                break;
            case Status::gone:
                check.gone.insert(url);
                break;
            case Status::notDownloaded:
            case Status::downloading:
                break;
            }
        }
        return check;
    }

private:
    mutable QMutex m_lock;
    QHash<QUrl, Status> m_statuses;
    QList<QUrl> m_downloads;
    QList<QUrl> m_evictions;
    bool m_refuses = false;
};
