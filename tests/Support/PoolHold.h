#pragma once

#include "Support/ThreadGate.h"

#include <QThreadPool>

#include <atomic>

namespace TestSupport {

// Holds every thread of a pool at a gate, as a machine busy elsewhere would, so the work
// queued behind them waits until the test releases it.
class PoolHold {
public:
    explicit PoolHold(QThreadPool& pool)
        : m_pool(pool)
        , m_threads(pool.maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i)
            m_pool.start([this] {
                ++m_arrived;
                m_gate.hold();
            });
    }
    ~PoolHold()
    {
        m_gate.open();
        m_pool.waitForDone(30000);
    }
    bool allHeld() const { return m_arrived == m_threads; }
    void release() { m_gate.open(); }

private:
    ThreadGate m_gate;
    QThreadPool& m_pool;
    const int m_threads;
    std::atomic<int> m_arrived{0};
};

} // namespace TestSupport
