#include "Infrastructure/FileSystem/TreeSizeWalk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The folders waiting for a thread; the walk ends when none waits and no thread is inside one.
class SharedFolders {
public:
    SharedFolders(QByteArray top, int threads)
        : m_threads(threads)
    {
        m_folders.push_back(std::move(top));
    }

    bool take(QByteArray& folder)
    {
        std::unique_lock lock(m_mutex);
        ++m_idle;
        m_wake.wait(lock, [this] { return !m_folders.empty() || m_idle == m_threads; });
        if (m_folders.empty()) {
            m_wake.notify_all();
            return false;
        }
        --m_idle;
        folder = std::move(m_folders.back());
        m_folders.pop_back();
        return true;
    }

    // Hands `folder` to an idle thread; false when every thread is busy.
    bool offer(const QByteArray& folder)
    {
        if (m_idleHint.load(std::memory_order_relaxed) == 0)
            return false;
        std::lock_guard lock(m_mutex);
        if (m_idle == 0 || std::ssize(m_folders) >= m_idle)
            return false;
        m_folders.push_back(folder);
        m_wake.notify_one();
        return true;
    }

    void updateIdleHint()
    {
        std::lock_guard lock(m_mutex);
        m_idleHint.store(m_idle, std::memory_order_relaxed);
    }

private:
    const int m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<QByteArray> m_folders;
    int m_idle = 0;
    std::atomic<int> m_idleHint{0};
};

struct Walker {
    SharedFolders& shared;
    const std::function<bool()>& isCancelled;
    // Folders below the held levels, opened by path once the thread is done above them.
    std::vector<QByteArray> deferred;
    qint64 sum = 0;

    // Sums the folder open as `descriptor` (closed here), reached as `path`, `depth` levels below
    // the folder this thread opened by path.
    void walk(int descriptor, const QByteArray& path, int depth)
    {
        DIR* directory = ::fdopendir(descriptor);
        if (!directory) {
            ::close(descriptor);
            return;
        }
        const int folder = ::dirfd(directory);
        std::vector<QByteArray> children;
        while (const dirent* entry = ::readdir(directory)) {
            if (isCancelled()) {
                ::closedir(directory);
                return;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (entry->d_type == DT_DIR) {
                children.emplace_back(name);
                continue;
            }
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
                continue;
            struct stat info {};
            if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISREG(info.st_mode))
                sum += info.st_size;
            else if (S_ISDIR(info.st_mode))
                children.emplace_back(name);
        }
        shared.updateIdleHint();
        for (const QByteArray& name : children) {
            if (isCancelled())
                break;
            const QByteArray childPath = path + '/' + name;
            if (shared.offer(childPath))
                continue;
            if (depth + 1 >= TreeSizeWalk::kHeldLevels) {
                deferred.push_back(childPath);
                continue;
            }
            const int child = ::openat(folder, name.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                walk(child, childPath, depth + 1);
        }
        ::closedir(directory);
    }

    void run(const QByteArray& top)
    {
        QByteArray folder;
        while (shared.take(folder)) {
            deferred.push_back(std::move(folder));
            while (!deferred.empty() && !isCancelled()) {
                const QByteArray path = std::move(deferred.back());
                deferred.pop_back();
                // The folder asked about may be reached through a link; links inside it are not
                // followed.
                const int flags =
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | (path == top ? 0 : O_NOFOLLOW);
                const int descriptor = ::open(path.constData(), flags);
                if (descriptor >= 0)
                    walk(descriptor, path, 0);
            }
            deferred.clear();
        }
    }
};

} // namespace

namespace TreeSizeWalk {

qint64 sum(const QByteArray& folder, const std::function<bool()>& isCancelled, int threads)
{
    threads = std::max(threads, 1);
    SharedFolders shared(folder, threads);
    std::vector<Walker> walkers;
    walkers.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i)
        walkers.push_back(Walker{shared, isCancelled, {}, 0});
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back([&walkers, &folder, i] { walkers[size_t(i)].run(folder); });
    walkers.front().run(folder);
    for (std::thread& helper : helpers)
        helper.join();
    qint64 total = 0;
    for (const Walker& walker : walkers)
        total += walker.sum;
    return total;
}

} // namespace TreeSizeWalk
