#include "Infrastructure/Platform/ComputePool.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// Never destroyed: a pool's destructor waits for its work without end, and a search on a mount
// that stopped answering may never return.
QThreadPool& pool()
{
    static QThreadPool* const compute = new QThreadPool;
    return *compute;
}

void waitForComputeWork()
{
    if (pool().waitForDone(int(BlockingWorkPool::kQuitWait.count())))
        return;
    AppLog::notice(LogCategory::lifecycle,
                   QStringLiteral("Quitting with %1 tasks of the app's own pool still running")
                       .arg(pool().activeThreadCount()));
}

} // namespace

QThreadPool* ComputePool::instance()
{
    static QThreadPool* const shared = [] {
        QThreadPool* made = &pool();
        made->setObjectName(QStringLiteral("co.quenby.Tessaplume.compute"));
        made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        qAddPostRoutine(waitForComputeWork);
        return made;
    }();
    return shared;
}
