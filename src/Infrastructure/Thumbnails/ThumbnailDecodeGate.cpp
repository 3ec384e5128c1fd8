/*
 * Limits how many holders run at once: acquire() gives a future that finishes when a slot is
 * granted, and each grant must be matched by one release().
 */
#include "Infrastructure/Thumbnails/ThumbnailDecodeGate.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

const std::shared_ptr<ThumbnailDecodeGate>& ThumbnailDecodeGate::shared()
{
    static const auto gate =
        std::make_shared<ThumbnailDecodeGate>(limitForProcessorCount(QThread::idealThreadCount()));
    return gate;
}

int ThumbnailDecodeGate::limitForProcessorCount(int processors)
{
    // 4 processors give 2, 6 give 4, and 8 or more give 6.
    return std::clamp(processors - 2, 2, 6);
}

ThumbnailDecodeGate::ThumbnailDecodeGate(int limit)
    : m_limit(std::max(1, limit))
{
}

QFuture<void> ThumbnailDecodeGate::acquire()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    QMutexLocker lock(&m_mutex);
    if (m_active < m_limit) {
        ++m_active;
        // Unlocked first, since a continuation run by finish() may call release(), which takes the
        // same mutex.
        lock.unlock();
        promise->finish();
        return future;
    }
    // Queued under the lock, so a release between the test and the append cannot be lost.
    m_waiters.push_back(std::move(promise));
    return future;
}

void ThumbnailDecodeGate::release()
{
    QMutexLocker lock(&m_mutex);
    if (m_waiters.empty()) {
        m_active = std::max(0, m_active - 1);
        return;
    }
    // The slot passes straight to the newest waiter, so m_active stays unchanged.
    std::shared_ptr<QPromise<void>> newest = std::move(m_waiters.back());
    m_waiters.pop_back();
    lock.unlock();
    newest->finish();
}

int ThumbnailDecodeGate::active() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

int ThumbnailDecodeGate::waiting() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_waiters.size());
}
