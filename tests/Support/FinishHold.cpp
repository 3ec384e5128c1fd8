#include "Support/FinishHold.h"

#include <QAbstractEventDispatcher>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace TestSupport {

// The dispatcher of a thread that never runs: posting to one of its objects only wakes it, and
// the first wake after the future finished holds the waker until it is released.
class HoldingDispatcher : public QAbstractEventDispatcher {
public:
    explicit HoldingDispatcher(std::function<bool()> isFinished)
        : m_isFinished(std::move(isFinished))
    {
    }

    void wakeUp() override
    {
        std::unique_lock lock(m_mutex);
        if (!m_armed || m_arrived || !m_isFinished())
            return;
        m_arrived = true;
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_holding = false;
        m_changed.notify_all();
    }

    void arm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }

    bool waitUntilArrived(int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return m_arrived; });
    }

    // Lets the held thread go and waits until it has left.
    void release()
    {
        std::unique_lock lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holding; });
    }

    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void interrupt() override {}

private:
    const std::function<bool()> m_isFinished;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_arrived = false;
    bool m_holding = false;
    bool m_released = false;
};

FinishHold::FinishHold(std::function<bool()> isFinished)
    : m_dispatcher(new HoldingDispatcher(std::move(isFinished)))
{
    m_watcherThread.setEventDispatcher(m_dispatcher);
}

FinishHold::~FinishHold()
{
    release();
    // Disconnects from the future under the future's lock; the thread never ran, so nothing of
    // the watcher runs elsewhere.
    m_watcher.reset();
    delete m_dispatcher;
}

void FinishHold::adopt(QFutureWatcherBase* watcher)
{
    m_watcher.reset(watcher);
    watcher->moveToThread(&m_watcherThread);
}

void FinishHold::arm()
{
    m_dispatcher->arm();
}

bool FinishHold::waitUntilHeld(int timeoutMs)
{
    return m_dispatcher->waitUntilArrived(timeoutMs);
}

void FinishHold::release()
{
    m_dispatcher->release();
}

} // namespace TestSupport
