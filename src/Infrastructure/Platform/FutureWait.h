#pragma once

#include <QFuture>

#include <chrono>
#include <functional>

// A worker thread's wait for the future of another worker (a client's request) that it may give
// up: it goes on the moment the future ends, not at the next tick of a poll, and asks `stop`
// every `interval` meanwhile. The end is seen through a QFutureWatcher in a local event loop,
// under the future's own lock, so it is never missed; a continuation attached from here could
// run twice in Qt 6.4 when the other thread finishes the future just then. Worker threads only:
// the main thread never waits.
namespace FutureWait {

// True once `future` has ended (with results, an error or a cancel); false as soon as `stop`
// says so first.
bool until(const QFuture<void>& future, const std::function<bool()>& stop,
           std::chrono::milliseconds interval);

} // namespace FutureWait
