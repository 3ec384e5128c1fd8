#pragma once

#include <QThreadPool>

#include <functional>

// Makes every thread a pool may run at once now and keeps them for the pool's life, each first
// running `onEachThread` (for what a thread can only set on itself, such as its priority). Work
// handed to the pool later wakes a thread that waits there: a thread made for the work would
// first wait for its first time slice, some milliseconds on a busy machine, and one left idle
// for the pool's expiry time would be made again. Returns at once; the threads start meanwhile.
namespace KeptThreads {

void start(QThreadPool& pool, std::function<void()> onEachThread = {});

} // namespace KeptThreads
