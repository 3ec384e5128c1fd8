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
// The first copy that throws stops every copy not yet started, and `wait` rethrows what it
// threw. At most `kQueued` copies wait for a thread, so a tree of millions of files costs no
// more memory than a small one. Made, fed and waited for by one thread; the copies run on the
// workers. The destructor waits for copies still running.
class FileCopyWorkers {
public:
    explicit FileCopyWorkers(int threads);
    ~FileCopyWorkers();
    FileCopyWorkers(const FileCopyWorkers&) = delete;
    FileCopyWorkers& operator=(const FileCopyWorkers&) = delete;

    // Queues `copy`, first waiting while `kQueued` copies wait already. Nothing once a copy
    // failed: the failure decides the outcome.
    void run(std::function<void()> copy);

    // Whether a copy failed; the walk stops submitting then.
    bool failed() const;

    // Waits until every queued copy has run (or was passed over after a failure) and rethrows
    // the first failure.
    void wait();

private:
    static constexpr int kQueued = 256;

    QThreadPool m_pool;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_outstanding = 0;
    std::exception_ptr m_failure;
};
