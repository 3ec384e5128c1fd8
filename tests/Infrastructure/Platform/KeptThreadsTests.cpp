#include "Infrastructure/Platform/KeptThreads.h"

#include <QThread>

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <set>

// Every thread is made at once, before any work comes, and the work that comes later runs on
// those threads. (Each task waits for the others, so that each holds a thread of its own.)
TEST(KeptThreads, LaterWorkRunsOnTheThreadsMadeAtTheStart)
{
    constexpr int kThreads = 3;
    QThreadPool pool;
    pool.setMaxThreadCount(kThreads);
    std::mutex mutex;
    std::set<Qt::HANDLE> made;
    std::latch allMade(kThreads);
    KeptThreads::start(pool, [&] {
        {
            const std::lock_guard lock(mutex);
            made.insert(QThread::currentThreadId());
        }
        allMade.count_down();
    });
    allMade.wait();

    std::set<Qt::HANDLE> used;
    std::latch allRunning(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        pool.start([&] {
            {
                const std::lock_guard lock(mutex);
                used.insert(QThread::currentThreadId());
            }
            allRunning.arrive_and_wait();
        });
    }
    pool.waitForDone();
    EXPECT_EQ(made.size(), size_t(kThreads));
    EXPECT_EQ(used, made);
}
