#pragma once

#include <QList>
#include <QMutex>
#include <QUrl>

// The URLs of one drop, gathered from item-provider callbacks on background threads before the
// drop target acts on them. Kept in the order the callbacks completed.
//
// Any thread; each call holds the lock for one append or one copy.
class ConcurrentURLCollector {
public:
    ConcurrentURLCollector() = default;
    ConcurrentURLCollector(const ConcurrentURLCollector&) = delete;
    ConcurrentURLCollector& operator=(const ConcurrentURLCollector&) = delete;

    void append(const QUrl& url);

    // A copy of the URLs gathered so far.
    QList<QUrl> urls() const;

private:
    mutable QMutex m_lock;
    QList<QUrl> m_urls;
};
