#include "Infrastructure/Platform/ComputePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <latch>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

int niceOfThisThread()
{
    errno = 0;
    return ::getpriority(PRIO_PROCESS, ::gettid());
}

} // namespace

// Whichever of its threads takes the work, it runs below the threads that made the pool, so that
// the window's threads get the processor first when every core is busy. (Waited for by a latch:
// a thread waiting on a future runs the work itself when it has not started.)
TEST(ComputePool, EveryThreadRunsBelowTheWindowsThreads)
{
    const int expected = std::min(19, niceOfThisThread() + 10);
    QThreadPool* pool = ComputePool::instance();
    const int tasks = 4 * pool->maxThreadCount();
    std::vector<int> seen(size_t(tasks), -100);
    std::latch done(tasks);
    for (int i = 0; i < tasks; ++i) {
        pool->start([&seen, &done, i] {
            seen[size_t(i)] = niceOfThisThread();
            done.count_down();
        });
    }
    done.wait();
    for (int nice : seen)
        EXPECT_EQ(nice, expected);
}
