#include "Infrastructure/Platform/BlockingWorkPool.h"

#include "Infrastructure/Logging/AppLog.h"

#include <QCoreApplication>

namespace {

// Made once and never destroyed: a pool's destructor waits for its work without end, and a call
// on a mount that stopped answering never returns.
QThreadPool& pool()
{
    static QThreadPool* const blocking = new QThreadPool;
    return *blocking;
}

void waitForBlockingWork()
{
    if (pool().waitForDone(int(BlockingWorkPool::kQuitWait.count())))
        return;
    // What still runs waits on a file system or a peer that does not answer; the process ends
    // around it rather than hang on quit.
    AppLog::notice(LogCategory::lifecycle,
                   QStringLiteral("Quitting with %1 blocking calls still waiting")
                       .arg(pool().activeThreadCount()));
}

} // namespace

QThreadPool* BlockingWorkPool::instance()
{
    static QThreadPool* const shared = [] {
        QThreadPool* made = &pool();
        made->setObjectName(QStringLiteral("co.quenby.Tessaplume.blocking"));
        made->setMaxThreadCount(kMaxThreads);
        // As for the compute pool: work ends while the application object still exists.
        qAddPostRoutine(waitForBlockingWork);
        return made;
    }();
    return shared;
}
