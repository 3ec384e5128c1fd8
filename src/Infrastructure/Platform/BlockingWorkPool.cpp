#include "Infrastructure/Platform/BlockingWorkPool.h"

#include "Infrastructure/Platform/LastingThreadPool.h"

QThreadPool* BlockingWorkPool::instance()
{
    // What still runs at quit waits on a file system or a peer that does not answer.
    static QThreadPool* const shared = LastingThreadPool::make(
        QStringLiteral("co.quenby.Tessaplume.blocking"), kMaxThreads, kQuitWait,
        QStringLiteral("Quitting with %1 blocking calls still waiting"));
    return shared;
}
