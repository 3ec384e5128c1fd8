#include "Common/Utilities/Debouncer.h"

#include <utility>

Debouncer::Debouncer(std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent)
    , m_interval(interval)
{
    m_timer.setSingleShot(true);
    // The default coarse timer may fire up to 5 % early or late; the interval is a promise of
    // quiet, so keep it exact.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::call(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(m_interval);
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

void Debouncer::fire()
{
    // Moved out first: the action may submit again or destroy the debouncer's owner.
    std::function<void()> action = std::exchange(m_action, nullptr);
    if (action)
        action();
}
