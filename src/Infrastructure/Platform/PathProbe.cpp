#include "Infrastructure/Platform/PathProbe.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/CurrentMountTable.h"
#include "Infrastructure/FileSystem/MountEntry.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QDir>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// The paths whose stat is still out, across all rounds.
std::mutex& outstandingLock()
{
    static std::mutex lock;
    return lock;
}

QSet<QString>& outstanding()
{
    static QSet<QString> paths;
    return paths;
}

// Told when a stat that was out returns or is given up on.
std::condition_variable& outstandingChanged()
{
    static std::condition_variable signal;
    return signal;
}

// The outstanding paths a caller stopped waiting for: their mounts count as not answering.
QSet<QString>& overdue()
{
    static QSet<QString> paths;
    return paths;
}

// Notes that the caller gave up on `path`, unless its stat has returned meanwhile.
void markOverdue(const QString& path)
{
    {
        const std::lock_guard<std::mutex> guard(outstandingLock());
        if (outstanding().contains(path))
            overdue().insert(path);
    }
    outstandingChanged().notify_all();
}

// The stat of `path` returned.
void markAnswered(const QString& path)
{
    {
        const std::lock_guard<std::mutex> guard(outstandingLock());
        outstanding().remove(path);
        overdue().remove(path);
    }
    outstandingChanged().notify_all();
}

// One call of `probe`: the answers so far and the promise that ends it once.
struct Round {
    std::mutex lock;
    PathProbe::Answers answers;
    qsizetype waitingFor = 0;
    bool finished = false;
    QPromise<PathProbe::Answers> promise;

    // Ends the round with what is known; the silent paths count as not answering.
    void finish(const QStringList& asked)
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (finished)
            return;
        finished = true;
        for (const QString& path : asked) {
            if (!answers.contains(path)) {
                answers.insert(path, PathProbe::Kind::notAnswering);
                markOverdue(path);
            }
        }
        promise.addResult(answers);
        promise.finish();
    }
};

} // namespace

namespace PathProbe {

Kind statNow(const QString& path)
{
    struct stat info {};
    if (::stat(FileNameBytes::fromText(path).constData(), &info) != 0)
        return Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::file;
}

namespace {

// The entry of the kernel's table whose mount point holds `path` as written, the longest one;
// nullopt when the table cannot be read.
std::optional<MountEntry> holderOf(const QString& path)
{
    const std::shared_ptr<const QList<MountEntry>> entries = CurrentMountTable::entries();
    if (!entries)
        return std::nullopt;
    const QString cleaned = QDir::cleanPath(path);
    const MountEntry* holder = nullptr;
    for (const MountEntry& entry : *entries) {
        const QString& point = entry.mountPoint;
        // No string built per entry: this runs for every link of a listing.
        const bool holds = point == QLatin1String("/")
                           || (cleaned.startsWith(point)
                               && (cleaned.size() == point.size()
                                   || cleaned.at(point.size()) == u'/'));
        if (holds && (!holder || point.size() >= holder->mountPoint.size()))
            holder = &entry;
    }
    if (!holder)
        return std::nullopt;
    return *holder;
}

} // namespace

QString mountPointOf(const QString& path)
{
    const std::optional<MountEntry> holder = holderOf(path);
    return holder ? holder->mountPoint : QString();
}

bool mayStopAnswering(const QString& path)
{
    const std::optional<MountEntry> holder = holderOf(path);
    if (!holder)
        return true;
    static const QSet<QString> remoteTypes{
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),  QStringLiteral("smbfs"),     QStringLiteral("9p"),
        QStringLiteral("afs"),   QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
        QStringLiteral("davfs"), QStringLiteral("ncpfs"),     QStringLiteral("coda"),
        QStringLiteral("lustre"), QStringLiteral("gfs2"),     QStringLiteral("ocfs2"),
        QStringLiteral("fuseblk")};
    const QString& type = holder->fileSystemType;
    return type == QLatin1String("fuse") || type.startsWith(QLatin1String("fuse."))
           || remoteTypes.contains(type);
}

bool isNotAnswering(const QString& path)
{
    QSet<QString> silent;
    {
        const std::lock_guard<std::mutex> guard(outstandingLock());
        silent = overdue();
    }
    if (silent.isEmpty())
        return false;
    const QString mountPoint = mountPointOf(path);
    for (const QString& each : std::as_const(silent)) {
        if (mountPointOf(each) == mountPoint)
            return true;
    }
    return false;
}

namespace {

// What `work` answers about `path` on the blocking-work pool, waited for at most `bound`; `silent`
// when it takes longer, and at once while the mount is known not to answer. An earlier call on the
// path that has not returned is waited for within the same bound, never joined by another.
template <typename Work>
auto answerWithin(const QString& path, std::chrono::milliseconds bound, Work work,
                  std::invoke_result_t<Work&> silent) -> std::invoke_result_t<Work&>
{
    // Each place on a silent mount would otherwise wait its bound in turn, and a window showing
    // several of them would stop for all those waits together.
    if (isNotAnswering(path))
        return silent;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    {
        // Another place's stat of the path takes a moment on a busy machine; taking the mount
        // for silent at once cost a volume its name, figures and Eject until the next refresh.
        std::unique_lock<std::mutex> guard(outstandingLock());
        const bool returned = outstandingChanged().wait_until(guard, deadline, [&] {
            return !outstanding().contains(path) || overdue().contains(path);
        });
        if (!returned || overdue().contains(path)) {
            overdue().insert(path);
            guard.unlock();
            outstandingChanged().notify_all();
            return silent;
        }
        outstanding().insert(path);
    }
    const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now()),
                               std::chrono::milliseconds(0));
    auto answer = BlockingWorkPool::runWaitingAtMost(left, [path, work]() mutable {
        auto result = work();
        markAnswered(path);
        return result;
    });
    if (answer.isFinished())
        return answer.result();
    markOverdue(path);
    return silent;
}

// Where `path` leads, every link followed, and the kind of what is there.
Resolution resolveNow(const QString& path)
{
    char* resolved = ::realpath(FileNameBytes::fromText(path).constData(), nullptr);
    if (!resolved)
        return {Kind::missing, {}};
    const QString target = FileNameBytes::toText(resolved);
    std::free(resolved);
    return {statNow(target), target};
}

} // namespace

Kind kindWithin(const QString& path, std::chrono::milliseconds bound)
{
    if (!mayStopAnswering(path))
        return statNow(path);
    return answerWithin(path, bound, [path] { return statNow(path); }, Kind::notAnswering);
}

Resolution resolveWithin(const QString& path, std::chrono::milliseconds bound)
{
    if (!mayStopAnswering(path))
        return resolveNow(path);
    return answerWithin(path, bound, [path] { return resolveNow(path); },
                        Resolution{Kind::notAnswering, {}});
}

QFuture<Answers> probe(const QStringList& paths, std::chrono::milliseconds patience, Stat stat)
{
    if (!stat)
        stat = &statNow;
    auto round = std::make_shared<Round>();
    round->promise.start();
    QFuture<Answers> future = round->promise.future();
    QStringList toAsk;
    {
        const std::lock_guard<std::mutex> guard(outstandingLock());
        for (const QString& path : paths) {
            if (outstanding().contains(path))
                round->answers.insert(path, Kind::notAnswering);
            else if (!toAsk.contains(path))
                toAsk.append(path);
        }
        for (const QString& path : std::as_const(toAsk))
            outstanding().insert(path);
    }
    round->waitingFor = toAsk.size();
    if (toAsk.isEmpty()) {
        round->finish(paths);
        return future;
    }
    for (const QString& path : std::as_const(toAsk)) {
        BlockingWorkPool::instance()->start([round, path, paths, stat] {
            const Kind kind = stat(path);
            markAnswered(path);
            bool last = false;
            {
                const std::lock_guard<std::mutex> guard(round->lock);
                if (!round->finished)
                    round->answers.insert(path, kind);
                last = --round->waitingFor == 0;
            }
            if (last)
                round->finish(paths);
        });
    }
    MainThread::post([round, paths, patience] {
        QTimer::singleShot(patience, QCoreApplication::instance(),
                           [round, paths] { round->finish(paths); });
    });
    return future;
}

} // namespace PathProbe
