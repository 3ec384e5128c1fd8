#include "Infrastructure/FileSystem/DirectorySizeService.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/TreeSizeWalk.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <thread>

namespace {

QString cacheKey(const QUrl& folder)
{
    return QDir::cleanPath(folder.toLocalFile());
}

// Threads per walk: beyond four the kernel's work per entry, not waiting, bounds a walk of a
// cached tree (DirectorySizeBenchmark), and a cold one waits on the disk's queue alike.
int walkThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool sameDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

DirectorySizeService& DirectorySizeService::shared()
{
    // Never destroyed, since destroying waits for the walk without end: quitting cuts it short
    // and waits a bounded time, for a walk on a mount that stopped answering never ends.
    static DirectorySizeService* const service = [] {
        auto* made = new DirectorySizeService;
        qAddPostRoutine([] {
            DirectorySizeService& self = shared();
            self.m_shuttingDown = true;
            self.waitForWorkers(BlockingWorkPool::kQuitWait);
        });
        return made;
    }();
    return *service;
}

DirectorySizeService::DirectorySizeService() = default;

DirectorySizeService::~DirectorySizeService()
{
    m_shuttingDown = true;
    const QMutexLocker lock(&m_workersLock);
    for (const auto& [mountPoint, worker] : m_workers)
        worker->waitForDone();
}

QThreadPool& DirectorySizeService::workerFor(const QString& path)
{
    const QString mountPoint = PathProbe::mountPointOf(path);
    const QMutexLocker lock(&m_workersLock);
    std::unique_ptr<QThreadPool>& worker = m_workers[mountPoint];
    if (!worker) {
        worker = std::make_unique<QThreadPool>();
        worker->setObjectName(QStringLiteral("co.quenby.Tessaplume.directorySize:") + mountPoint);
        worker->setMaxThreadCount(1);
    }
    return *worker;
}

bool DirectorySizeService::waitForWorkers(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const QMutexLocker lock(&m_workersLock);
    for (const auto& [mountPoint, worker] : m_workers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!worker->waitForDone(int(std::max<qint64>(left.count(), 0))))
            return false;
    }
    return true;
}

QFuture<qint64> DirectorySizeService::totalSize(const QList<QUrl>& urls)
{
    QThreadPool& worker = workerFor(urls.isEmpty() ? QString() : urls.first().toLocalFile());
    return QtConcurrent::run(&worker, [this, urls](QPromise<qint64>& promise) {
        const std::function<bool()> isCancelled = [this, &promise] {
            return promise.isCanceled() || m_shuttingDown.load(std::memory_order_relaxed);
        };
        qint64 sum = 0;
        for (const QUrl& url : urls) {
            if (isCancelled())
                break;
            sum += measureTree(FileNameBytes::fromText(url.toLocalFile()), isCancelled);
        }
        promise.addResult(sum);
    });
}

std::optional<qint64>
DirectorySizeService::cachedSize(const QUrl& folder,
                                 const std::optional<QDateTime>& modificationDate) const
{
    QMutexLocker lock(&m_cacheLock);
    const auto found = m_cache.constFind(cacheKey(folder));
    if (found == m_cache.cend() || !sameDate(found->modificationDate, modificationDate))
        return std::nullopt;
    return found->size;
}

QFuture<qint64> DirectorySizeService::folderSize(const QUrl& folder,
                                                 const std::optional<QDateTime>& modificationDate)
{
    if (const std::optional<qint64> cached = cachedSize(folder, modificationDate))
        return QtFuture::makeReadyFuture(*cached);
    const QString path = cacheKey(folder);
    return QtConcurrent::run(&workerFor(path), [this, path,
                                                 modificationDate](QPromise<qint64>& promise) {
        const std::function<bool()> isCancelled = [this, &promise] {
            return promise.isCanceled() || m_shuttingDown.load(std::memory_order_relaxed);
        };
        const qint64 size = measureTree(FileNameBytes::fromText(path), isCancelled);
        if (isCancelled()) {
            // A partial sum is no total: the future ends without a result, as cancelled.
            promise.future().cancel();
            return;
        }
        remember(path, modificationDate, size);
        promise.addResult(size);
    });
}

void DirectorySizeService::remember(const QString& path,
                                    const std::optional<QDateTime>& modificationDate, qint64 size)
{
    QMutexLocker lock(&m_cacheLock);
    m_cache.insert(path, {modificationDate, size});
}

qint64 DirectorySizeService::measureTree(const QByteArray& folder,
                                         const std::function<bool()>& isCancelled)
{
    return TreeSizeWalk::sum(folder, isCancelled, walkThreads());
}
