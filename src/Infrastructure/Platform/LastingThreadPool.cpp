#include "Infrastructure/Platform/LastingThreadPool.h"

#include "Infrastructure/Logging/AppLog.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>

namespace {

struct LastingPool {
    QThreadPool* pool;
    std::chrono::milliseconds quitWait;
    QString stillRunning;
};

QMutex& poolsLock()
{
    static QMutex lock;
    return lock;
}

QList<LastingPool>& pools()
{
    static QList<LastingPool> made;
    return made;
}

void waitForEveryPool()
{
    QList<LastingPool> made;
    {
        QMutexLocker lock(&poolsLock());
        made = pools();
    }
    for (auto each = made.crbegin(); each != made.crend(); ++each) {
        if (each->pool->waitForDone(int(each->quitWait.count())))
            continue;
        AppLog::notice(LogCategory::lifecycle,
                       each->stillRunning.arg(each->pool->activeThreadCount()));
    }
}

} // namespace

namespace LastingThreadPool {

QThreadPool* make(const QString& name, int maxThreads, std::chrono::milliseconds quitWait,
                  const QString& stillRunning)
{
    auto* pool = new QThreadPool;
    pool->setObjectName(name);
    pool->setMaxThreadCount(maxThreads);
    QMutexLocker lock(&poolsLock());
    // Work ends while the application object still exists.
    if (pools().isEmpty())
        qAddPostRoutine(waitForEveryPool);
    pools().append({pool, quitWait, stillRunning});
    return pool;
}

} // namespace LastingThreadPool
