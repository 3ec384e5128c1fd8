#include "Infrastructure/Platform/KeptThreads.h"

#include <latch>
#include <memory>

void KeptThreads::start(QThreadPool& pool, std::function<void()> onEachThread)
{
    pool.setExpiryTimeout(-1);
    const int threads = pool.maxThreadCount();
    // Each waits until all have started, so that every one runs on a thread of its own.
    auto started = std::make_shared<std::latch>(threads);
    for (int i = 0; i < threads; ++i) {
        pool.start([started, onEachThread] {
            if (onEachThread)
                onEachThread();
            started->arrive_and_wait();
        });
    }
}
