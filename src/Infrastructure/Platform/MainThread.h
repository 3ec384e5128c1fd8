#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <utility>

// Continuations on the main thread. With futures prefer
// `MainThread::relay(future).then(contextObject, ...)` (MainThreadRelay.h); these serve plain
// callbacks from worker threads.
namespace MainThread {

inline bool isCurrent()
{
    return QCoreApplication::instance()
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Queues `work` on the main thread's event loop; never runs it inline.
template <typename Work> void post(Work&& work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Work>(work),
                              Qt::QueuedConnection);
}

// The context for `future.then(context, ...)` continuations whose own object may be destroyed
// before the future ends: Qt 6.4 aborts (debug builds) when a continuation's context dies first.
// Continue on this object and check a QPointer to the real owner inside the continuation.
inline QObject* continuationContext()
{
    return QCoreApplication::instance();
}

// Runs `work` now when already on the main thread, else queues it.
template <typename Work> void run(Work&& work)
{
    if (isCurrent())
        std::forward<Work>(work)();
    else
        post(std::forward<Work>(work));
}

} // namespace MainThread
