#include "Infrastructure/Platform/IntervalTicker.h"

IntervalTicker::IntervalTicker(std::chrono::milliseconds interval, std::function<void()> tick)
    : m_interval(interval)
    , m_tick(std::move(tick))
{
}

IntervalTicker::~IntervalTicker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void IntervalTicker::start()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = true;
        ++m_generation;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_all();
}

void IntervalTicker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        ++m_generation;
    }
    m_wake.notify_all();
}

bool IntervalTicker::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void IntervalTicker::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_running) {
            m_wake.wait(lock, [this] { return m_quit || m_running; });
            continue;
        }
        const unsigned generation = m_generation;
        const bool interrupted =
            m_wake.wait_for(lock, m_interval, [&] { return m_quit || m_generation != generation; });
        if (interrupted || !m_running)
            continue;
        // The tick runs under the lock so that stop() returning means no tick is in progress.
        m_tick();
    }
}
