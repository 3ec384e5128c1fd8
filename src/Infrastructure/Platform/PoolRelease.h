#pragma once

#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QThreadPool>

#include <utility>

// Freeing a large value takes the thread that lets go of it last as long as making it did: a
// listing of a million items holds the main thread for a third of a second. The main thread hands
// such values to the app's own pool instead.
namespace PoolRelease {

// Drops `value` on the app's own pool, where it is freed unless another holder remains.
template <typename Value> void now(Value value)
{
    ComputePool::instance()->start([value = std::move(value)] {});
}

// As `now`, once the main thread's queued work has run: the views told of a newer value in this
// turn update in queued steps and let go of theirs by then, so the pool's is the last. Main
// thread.
template <typename Value> void afterQueuedWork(Value value)
{
    MainThread::post([value = std::move(value)]() mutable { now(std::move(value)); });
}

} // namespace PoolRelease
