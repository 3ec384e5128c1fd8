#pragma once

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// Total sizes of folder trees for the size column and the selection statistics: the logical
// sizes of every regular file at any depth (hidden files included; links, folders and special
// files count nothing; a file with several hard links counts once per link).
//
// One process-wide instance. Each mount has its own worker thread, which measures one request at a
// time in arrival order: a walk held by a mount that stopped answering holds only the later
// requests on that mount. Every call returns at once. Cancelling a returned future stops its walk
// at the next entry.
//
// Totals are remembered per folder path together with the folder's modification date; a total is
// reused while that date is unchanged. The date changes when entries are added to, removed from or
// renamed in the folder itself, not when something deeper changes, so deeper changes are seen
// only once the folder's own date moves.
class DirectorySizeService {
public:
    static DirectorySizeService& shared();

    DirectorySizeService();
    // Cuts the measurement under way and the queued ones short, so quitting never waits for a
    // large tree.
    ~DirectorySizeService();
    DirectorySizeService(const DirectorySizeService&) = delete;
    DirectorySizeService& operator=(const DirectorySizeService&) = delete;

    // The sum of the trees below `urls`, measured in order on the worker of the first one's mount; cancelled, it ends with the sum so
    // far. A folder that cannot be read counts 0; unreadable parts of a tree are skipped.
    QFuture<qint64> totalSize(const QList<QUrl>& urls);

    // The remembered total of `folder` when it was measured with this modification date (both
    // absent counts as equal). Any thread; O(1).
    std::optional<qint64> cachedSize(const QUrl& folder,
                                     const std::optional<QDateTime>& modificationDate) const;

    // The remembered total when valid (a finished future), else a measurement that is remembered
    // under `modificationDate` when it completes uncancelled.
    QFuture<qint64> folderSize(const QUrl& folder,
                               const std::optional<QDateTime>& modificationDate);

private:
    struct CacheEntry {
        std::optional<QDateTime> modificationDate;
        qint64 size = 0;
    };

    // The sum for one tree on the calling thread; `isCancelled` is asked at every entry.
    static qint64 measureTree(const QByteArray& folder, const std::function<bool()>& isCancelled);
    void remember(const QString& path, const std::optional<QDateTime>& modificationDate,
                  qint64 size);

    // The worker of the mount that holds `path`, made on first use.
    QThreadPool& workerFor(const QString& path);
    // Waits at most `bound` in all for every worker.
    bool waitForWorkers(std::chrono::milliseconds bound);

    std::atomic<bool> m_shuttingDown{false};
    QMutex m_workersLock;
    std::map<QString, std::unique_ptr<QThreadPool>> m_workers;
    mutable QMutex m_cacheLock;
    QHash<QString, CacheEntry> m_cache;
};
