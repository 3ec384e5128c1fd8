#include "Infrastructure/Platform/FutureWait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QTimer>

namespace FutureWait {

bool until(const QFuture<void>& future, const std::function<bool()>& stop,
           std::chrono::milliseconds interval)
{
    if (future.isFinished())
        return true;
    if (stop && stop())
        return false;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QTimer ticks;
    bool stopped = false;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&ticks, &QTimer::timeout, &loop, [&] {
        if (stop && stop()) {
            stopped = true;
            loop.quit();
        }
    });
    // A future that ends before the watcher holds it is still reported to it, in this loop.
    watcher.setFuture(future);
    ticks.start(interval);
    loop.exec();
    return !stopped;
}

} // namespace FutureWait
