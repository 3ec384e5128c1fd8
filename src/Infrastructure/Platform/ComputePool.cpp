#include "Infrastructure/Platform/ComputePool.h"

#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/LastingThreadPool.h"

#include <QThread>

#include <algorithm>

QThreadPool* ComputePool::instance()
{
    // A search on a mount that stopped answering may never return.
    static QThreadPool* const shared = LastingThreadPool::make(
        QStringLiteral("co.quenby.Tessaplume.compute"), std::max(2, QThread::idealThreadCount()),
        BlockingWorkPool::kQuitWait,
        QStringLiteral("Quitting with %1 tasks of the app's own pool still running"));
    return shared;
}
