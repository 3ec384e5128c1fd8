#pragma once

#include <mutex>

// The cancel flag of one long job as worker threads see it. The job queue raises it after setting
// the progress's `isCancelled`; workers poll it at their own check points. Any thread; every
// access holds the lock for that single read or write. Share it through std::shared_ptr so a
// worker may outlive the progress that made it.
class TransferCancellation {
public:
    bool flag() const
    {
        std::lock_guard lock(m_mutex);
        return m_flag;
    }

    void setFlag(bool raised)
    {
        std::lock_guard lock(m_mutex);
        m_flag = raised;
    }

private:
    mutable std::mutex m_mutex;
    bool m_flag = false;
};
