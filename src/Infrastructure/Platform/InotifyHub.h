#pragma once

#include "Infrastructure/Platform/InotifySubscriber.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The process's one inotify instance, shared by every folder watcher: the kernel limits
// instances per user (often to 128), not watches per instance.
//
// A thread of its own ("co.quenby.Tessaplume.inotify") reads the queue when a socket notifier
// says it is readable and hands each subscriber its events. The kernel gives one watch number
// per folder and instance, so several subscribers of one folder share a watch; the hub removes it
// from the kernel when its last subscriber leaves. Subscribers are held weakly.
//
// Any thread may add and remove watches; a removal is one system call under the hub's lock, an
// addition's system call runs outside it (it can wait on a mount that stopped answering).
class InotifyHub {
public:
    static InotifyHub& shared();

    ~InotifyHub();
    InotifyHub(const InotifyHub&) = delete;
    InotifyHub& operator=(const InotifyHub&) = delete;

    // Whether the inotify instance exists; without it every `addWatch` fails.
    bool isAvailable() const { return m_fd >= 0; }

    // Watches the folder at `path` for `mask` (added to the masks of other subscribers of the
    // same folder) on behalf of `subscriber`. Returns the watch number, or minus the error number
    // (ENOSPC when the per-user watch limit is reached).
    int addWatch(const QByteArray& path, std::uint32_t mask,
                 const std::shared_ptr<InotifySubscriber>& subscriber);

    // Drops `subscriber`'s interest in one watch; the last one out removes the kernel's watch.
    void removeWatch(int watch, const InotifySubscriber* subscriber);

    // Runs `work` on the hub's thread, after the events already being delivered.
    void post(std::function<void()> work);

private:
    InotifyHub();

    struct Registration {
        const InotifySubscriber* key;
        std::weak_ptr<InotifySubscriber> subscriber;
    };

    class ReaderThread : public QThread {
    public:
        explicit ReaderThread(InotifyHub& hub)
            : m_hub(hub)
        {
        }

    protected:
        void run() override;

    private:
        InotifyHub& m_hub;
    };

    void readAndDispatch();

    int m_fd = -1;
    QMutex m_lock;
    // Adds whose system call is under way, outside the lock.
    int m_addsInFlight = 0;
    std::unordered_map<int, std::vector<Registration>> m_watches;

    ReaderThread m_thread;
    QMutex m_contextLock;
    QWaitCondition m_contextReady;
    QObject* m_context = nullptr;
};
