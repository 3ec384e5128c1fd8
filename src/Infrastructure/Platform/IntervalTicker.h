#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Calls a function every interval on a thread of its own, from start() until stop(). For
// keep-alives of blocking workers, which have no event loop for a QTimer: the tick only hands work
// to the worker and must not block. start() and stop() may be called from any thread, but not from
// inside a tick.
class IntervalTicker {
public:
    IntervalTicker(std::chrono::milliseconds interval, std::function<void()> tick);
    ~IntervalTicker();
    IntervalTicker(const IntervalTicker&) = delete;
    IntervalTicker& operator=(const IntervalTicker&) = delete;

    // (Re)starts the count: the first tick comes one interval from now.
    void start();
    // No tick starts after this returns.
    void stop();
    bool isRunning() const;

private:
    void run();

    const std::chrono::milliseconds m_interval;
    const std::function<void()> m_tick;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    bool m_quit = false;
    unsigned m_generation = 0;
    std::thread m_thread;
};
