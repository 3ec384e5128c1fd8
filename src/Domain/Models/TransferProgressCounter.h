#pragma once

#include <QtGlobal>

#include <mutex>

// The running count of one work item of a job (files finished inside a folder being copied, say).
// A worker raises it per file; the aggregate reads it while the item is in flight. Any thread;
// every access holds the lock for that single read or update, so per-file bookkeeping costs one
// uncontended lock.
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
    }

    void add(qint64 delta = 1)
    {
        std::lock_guard lock(m_mutex);
        m_value += delta;
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_value = 0;
};
