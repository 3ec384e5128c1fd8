#include "Infrastructure/FileSystem/FileSystemMonitor.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/InotifyHub.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB
                                        | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
                                        | IN_MOVE_SELF | IN_ONLYDIR;

bool isBelow(const QByteArray& path, const QByteArray& folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path[folder.size()] == '/';
}

// The child folders of `path`, links not followed; nothing when it cannot be read.
std::vector<QByteArray> childFolders(const QByteArray& path, bool followLink)
{
    std::vector<QByteArray> children;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.constData(), flags);
    if (fd < 0)
        return children;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return children;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0
                       && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            children.push_back(path + '/' + name);
    }
    ::closedir(dir);
    return children;
}

} // namespace

// One run of watching: a new session per `start`, so that a late event of an earlier run can
// never reach the later handler.
class FileSystemMonitor::Session : public InotifySubscriber,
                                   public std::enable_shared_from_this<Session> {
public:
    Session(QByteArray root, Handler handler)
        : m_root(std::move(root))
        , m_handler(std::move(handler))
    {
    }

    // Hub thread.
    void watchTree(const QByteArray& top)
    {
        InotifyHub& hub = InotifyHub::shared();
        std::vector<QByteArray> pending{top};
        while (!pending.empty()) {
            if (!m_active.load())
                return;
            const QByteArray path = std::move(pending.back());
            pending.pop_back();
            {
                std::lock_guard lock(m_lock);
                if (!m_active.load())
                    return;
                const bool isRoot = path == m_root;
                const int watch = hub.addWatch(path, watchedEvents | (isRoot ? 0 : IN_DONT_FOLLOW),
                                               shared_from_this());
                if (watch == -ENOSPC) {
                    reportWatchLimitOnce();
                    return;
                }
                if (watch < 0)
                    continue;
                m_paths[watch] = path;
            }
            for (QByteArray& child : childFolders(path, path == m_root))
                pending.push_back(std::move(child));
        }
    }

    // Main thread. Returns once no handler call is under way; none starts afterwards.
    void end()
    {
        m_active.store(false);
        std::lock_guard lock(m_lock);
        m_handler = nullptr;
        InotifyHub& hub = InotifyHub::shared();
        for (const auto& [watch, path] : m_paths)
            hub.removeWatch(watch, this);
        m_paths.clear();
    }

    void inotifyEvents(const QList<InotifyEvent>& events) override
    {
        std::vector<QByteArray> newFolders;
        bool rewalk = false;
        {
            std::lock_guard lock(m_lock);
            if (!m_active.load())
                return;
            bool changed = false;
            for (const InotifyEvent& event : events) {
                if (event.mask & IN_Q_OVERFLOW) {
                    changed = rewalk = true;
                    continue;
                }
                if (event.mask & IN_IGNORED) {
                    m_paths.erase(event.watch);
                    continue;
                }
                changed = true;
                if (!(event.mask & IN_ISDIR) || event.name.isEmpty())
                    continue;
                auto parent = m_paths.find(event.watch);
                if (parent == m_paths.end())
                    continue;
                const QByteArray child = parent->second + '/' + event.name;
                if (event.mask & (IN_CREATE | IN_MOVED_TO))
                    newFolders.push_back(child);
                else if (event.mask & IN_MOVED_FROM)
                    forgetTree(child);
            }
            // Called under the lock so that `end` can promise no call after it returns; the
            // lock is recursive, so the handler may restart or stop its watcher.
            if (changed && m_handler)
                m_handler();
        }
        if (rewalk) {
            watchTree(m_root);
            return;
        }
        for (const QByteArray& folder : newFolders)
            watchTree(folder);
    }

private:
    // Under m_lock.
    void forgetTree(const QByteArray& folder)
    {
        InotifyHub& hub = InotifyHub::shared();
        for (auto it = m_paths.begin(); it != m_paths.end();) {
            if (it->second == folder || isBelow(it->second, folder)) {
                hub.removeWatch(it->first, this);
                it = m_paths.erase(it);
            } else {
                ++it;
            }
        }
    }

    void reportWatchLimitOnce()
    {
        if (m_reportedLimit)
            return;
        m_reportedLimit = true;
        AppLog::error(LogCategory::fileList, QStringLiteral("folder watch limit reached below ")
                                                 + FileNameBytes::toText(m_root));
    }

    const QByteArray m_root;
    std::atomic<bool> m_active{true};
    std::recursive_mutex m_lock;
    Handler m_handler;
    std::unordered_map<int, QByteArray> m_paths;
    bool m_reportedLimit = false;
};

FileSystemMonitor::FileSystemMonitor() = default;

FileSystemMonitor::~FileSystemMonitor()
{
    stop();
}

void FileSystemMonitor::start(const QUrl& folder, Handler handler)
{
    stop();
    InotifyHub& hub = InotifyHub::shared();
    if (!hub.isAvailable())
        return;
    QByteArray root = FileNameBytes::fromText(folder.toLocalFile());
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    m_session = std::make_shared<Session>(root, std::move(handler));
    hub.post([session = m_session, root] { session->watchTree(root); });
}

void FileSystemMonitor::stop()
{
    if (!m_session)
        return;
    m_session->end();
    m_session.reset();
}
