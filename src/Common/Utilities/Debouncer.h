#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Coalesces bursts: runs the last submitted action once the submissions have been quiet for the
// interval (trailing edge). Every `call` drops the pending action and restarts the wait.
//
// Main thread only. Destroying the debouncer drops a pending action unrun: the action usually
// refers to the debouncer's owner, which is going away with it.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(std::chrono::milliseconds interval, QObject* parent = nullptr);

    std::chrono::milliseconds interval() const { return m_interval; }

    // Schedules `action` to run `interval` from now, replacing any pending one. O(1).
    void call(std::function<void()> action);

    // Drops the pending action, if any.
    void cancel();

    bool isPending() const { return m_timer.isActive(); }

private:
    void fire();

    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    std::function<void()> m_action;
};
