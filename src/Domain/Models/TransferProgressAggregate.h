#pragma once

#include "Domain/Models/TransferProgressCounter.h"

#include <QHash>

#include <memory>
#include <mutex>

// The count of one job's work: the units of finished items plus the running counts of the items in
// flight. Workers enter, commit and abandon items from any thread; the main-thread publisher
// reads `progressCount()`.
//
// Lock order: the aggregate's lock may be held while a counter's lock is taken (progressCount
// does so), never the reverse. No code here or in its callers takes a counter's lock and then
// the aggregate's; keep it that way, or the publisher and a worker can deadlock.
class TransferProgressAggregate {
public:
    using CounterPtr = std::shared_ptr<TransferProgressCounter>;

    // A snapshot of the guarded state.
    struct State {
        qint64 committed = 0;
        // Bytes of the finished (or skipped) items.
        qint64 committedBytes = 0;
        QHash<const TransferProgressCounter*, CounterPtr> inFlight;
    };

    // Enters a running work item.
    void beginItem(const CounterPtr& counter);
    // Ends a work item that stands for `count` units and `bytes` bytes: one step, so the total
    // never counts the item twice or not at all.
    void commit(const CounterPtr& counter, qint64 count, qint64 bytes = 0);
    // Ends a failed or cancelled work item; whatever its counter reached is dropped.
    void abandon(const CounterPtr& counter);
    // Adds units and bytes that were never in flight (a skipped item).
    void addCommitted(qint64 count, qint64 bytes = 0);
    // Back to no units and no items, for a new operation on the same progress.
    void reset();

    // `committed` plus the current value of every item in flight. O(items in flight).
    qint64 progressCount() const;
    // `committed` plus the work done inside every item in flight: behind `progressCount()` while
    // items are under way. O(items in flight).
    double workDone() const;
    // `committedBytes` plus the bytes written by every item in flight. O(items in flight).
    qint64 bytesDone() const;
    State state() const;

private:
    mutable std::mutex m_mutex;
    State m_state;
};
