#pragma once

#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>

// The few threads that copy the files of one folder copy side by side: a tree of many small files
// spends most of its time in system calls that wait on the file system, and several files in
// flight keep the processor and the disk busy at once. The walk that submits stays on its own
// thread and makes the folders, so a file's folder exists before its copy starts.
//
// Large files take a lane of their own with threads of their own: each streams to the disk for
// long, and queued behind thousands of small files it would reach the disk only once they are
// done, leaving the disk idle while they are copied and busy long after.
//
// The first copy that throws stops every copy not yet started in either lane, and `wait`
// rethrows what it threw. At most `kQueued` copies of each lane wait for a thread, so a tree of
// millions of files costs no more memory than a small one. Made, fed and waited for by one
// thread; the copies run on the workers. The destructor waits for copies still running.
class FileCopyWorkers {
public:
    enum class Lane { smallFiles, largeFiles };

    FileCopyWorkers(int smallFileThreads, int largeFileThreads);
    ~FileCopyWorkers();
    FileCopyWorkers(const FileCopyWorkers&) = delete;
    FileCopyWorkers& operator=(const FileCopyWorkers&) = delete;

    // Queues `copy` in `lane`, first waiting while `kQueued` copies wait there already. Nothing
    // once a copy failed: the failure decides the outcome.
    void run(std::function<void()> copy, Lane lane = Lane::smallFiles);

    // Whether a copy failed; the walk stops submitting then.
    bool failed() const;

    // Waits until every queued copy of both lanes has run (or was passed over after a failure)
    // and rethrows the first failure.
    void wait();

private:
    static constexpr int kQueued = 256;

    QThreadPool m_pools[2];
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_outstanding[2] = {0, 0};
    std::exception_ptr m_failure;
};
