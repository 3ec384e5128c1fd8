#include "Infrastructure/FileSystem/FileCopyWorkers.h"

#include <utility>

FileCopyWorkers::FileCopyWorkers(int smallFileThreads, int largeFileThreads)
{
    m_pools[int(Lane::smallFiles)].setMaxThreadCount(smallFileThreads);
    m_pools[int(Lane::largeFiles)].setMaxThreadCount(largeFileThreads);
}

FileCopyWorkers::~FileCopyWorkers()
{
    for (QThreadPool& pool : m_pools)
        pool.waitForDone();
}

void FileCopyWorkers::run(std::function<void()> copy, Lane lane)
{
    const int index = int(lane);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, index] { return m_outstanding[index] < kQueued || m_failure; });
        if (m_failure)
            return;
        ++m_outstanding[index];
    }
    m_pools[index].start([this, index, copy = std::move(copy)] {
        std::exception_ptr failure;
        bool passOver = false;
        {
            std::lock_guard lock(m_mutex);
            passOver = bool(m_failure);
        }
        if (!passOver) {
            try {
                copy();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (failure && !m_failure)
                m_failure = failure;
            --m_outstanding[index];
        }
        m_changed.notify_all();
    });
}

bool FileCopyWorkers::failed() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_failure);
}

void FileCopyWorkers::wait()
{
    std::exception_ptr failure;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_outstanding[0] == 0 && m_outstanding[1] == 0; });
        failure = m_failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}
