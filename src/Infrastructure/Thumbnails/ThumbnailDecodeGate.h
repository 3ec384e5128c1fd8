#pragma once

#include <QFuture>
#include <QMutex>
#include <QPromise>

#include <memory>
#include <vector>

// Bounds how many image thumbnails decode at once across the whole process. A caller waits on
// `acquire()` for a slot and gives it back with exactly one `release()`, whatever happened in
// between. When all slots are held, a released slot goes to the newest waiter first: the cells
// the user scrolled to last are served before those scrolled past. Any thread.
class ThumbnailDecodeGate {
public:
    // The process-wide gate, sized from the processor count.
    static const std::shared_ptr<ThumbnailDecodeGate>& shared();

    // Processors minus 2, clamped to 2..6.
    static int limitForProcessorCount(int processors);

    explicit ThumbnailDecodeGate(int limit);

    // Finished at once while a slot is free; otherwise when a `release()` hands one over. The
    // future finishes on the releasing thread: continue with `then(context, ...)`.
    QFuture<void> acquire();
    void release();

    int limit() const { return m_limit; }
    int active() const;
    int waiting() const;

private:
    const int m_limit;
    mutable QMutex m_mutex;
    int m_active = 0;
    std::vector<std::shared_ptr<QPromise<void>>> m_waiters;
};
