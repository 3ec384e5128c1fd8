#pragma once

#include <QtGlobal>

#include <mutex>

// The running count of one work item of a job (files inside a folder being copied, say). A worker
// raises `value` as it starts each file (the counts the user reads), `workDone` as it finishes
// files and copies bytes of a large one, and `bytes` as it writes them (what the percentage and
// the speed follow). The aggregate reads them while the item is in flight. Any thread; every access holds the lock for that single read or
// update, so per-file bookkeeping costs one uncontended lock.
class TransferProgressCounter {
public:
    qint64 value() const
    {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    void setValue(qint64 value)
    {
        std::lock_guard lock(m_mutex);
        m_value = value;
        m_finished = value;
        m_partial = 0;
    }

    void add(qint64 delta = 1)
    {
        std::lock_guard lock(m_mutex);
        m_value += delta;
    }

    // Finished files plus the copied share (0 to 1) of the file in progress.
    double workDone() const
    {
        std::lock_guard lock(m_mutex);
        return double(m_finished) + m_partial;
    }

    // The file in progress has `share` of its bytes copied.
    void setPartial(double share)
    {
        std::lock_guard lock(m_mutex);
        m_partial = share;
    }

    // Bytes written so far.
    qint64 bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

    void addBytes(qint64 bytes)
    {
        std::lock_guard lock(m_mutex);
        m_bytes += bytes;
    }

    // One more file is finished.
    void finishOne()
    {
        std::lock_guard lock(m_mutex);
        ++m_finished;
        m_partial = 0;
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_value = 0;
    qint64 m_finished = 0;
    double m_partial = 0;
    qint64 m_bytes = 0;
};
