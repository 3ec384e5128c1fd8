#include "Infrastructure/Platform/PathProbe.h"

#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSet>
#include <QTimer>

#include <memory>
#include <mutex>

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
            if (!answers.contains(path))
                answers.insert(path, PathProbe::Kind::notAnswering);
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
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::missing;
    return S_ISDIR(info.st_mode) ? Kind::folder : Kind::file;
}

bool mayStopAnswering(const QString& path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return true;
    const QString cleaned = QDir::cleanPath(path);
    const MountEntry* holder = nullptr;
    const QList<MountEntry> entries = MountTable::parse(table.readAll());
    for (const MountEntry& entry : entries) {
        const QString& point = entry.mountPoint;
        const bool holds = point == QLatin1String("/") || cleaned == point
                           || cleaned.startsWith(point + u'/');
        if (holds && (!holder || point.size() >= holder->mountPoint.size()))
            holder = &entry;
    }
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

Kind kindWithin(const QString& path, std::chrono::milliseconds bound)
{
    if (!mayStopAnswering(path))
        return statNow(path);
    {
        const std::lock_guard<std::mutex> guard(outstandingLock());
        if (outstanding().contains(path))
            return Kind::notAnswering;
        outstanding().insert(path);
    }
    QFuture<Kind> answer = BlockingWorkPool::runWaitingAtMost(bound, [path] {
        const Kind kind = statNow(path);
        const std::lock_guard<std::mutex> guard(outstandingLock());
        outstanding().remove(path);
        return kind;
    });
    return answer.isFinished() ? answer.result() : Kind::notAnswering;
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
            {
                const std::lock_guard<std::mutex> guard(outstandingLock());
                outstanding().remove(path);
            }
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
