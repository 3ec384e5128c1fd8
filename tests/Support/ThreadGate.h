#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace TestSupport {

// Holds the worker threads that reach it until the test opens it; remembers where the first one
// arrived (a step, a byte count) so the test can see what was held.
class ThreadGate {
public:
    void hold(qint64 at = 0)
    {
        std::unique_lock lock(m_mutex);
        if (!m_heldAt)
            m_heldAt = at;
        m_changed.wait(lock, [this] { return m_open; });
    }
    std::optional<qint64> heldAt()
    {
        std::lock_guard lock(m_mutex);
        return m_heldAt;
    }
    bool held() { return heldAt().has_value(); }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<qint64> m_heldAt;
    bool m_open = false;
};

} // namespace TestSupport
