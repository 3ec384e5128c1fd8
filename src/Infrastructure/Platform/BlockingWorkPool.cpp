#include "Infrastructure/Platform/BlockingWorkPool.h"

#include <QCoreApplication>

namespace {

QThreadPool& pool()
{
    static QThreadPool blocking;
    return blocking;
}

void waitForBlockingWork()
{
    pool().waitForDone();
}

} // namespace

QThreadPool* BlockingWorkPool::instance()
{
    static QThreadPool* const shared = [] {
        QThreadPool* made = &pool();
        made->setObjectName(QStringLiteral("co.quenby.Tessaplume.blocking"));
        made->setMaxThreadCount(kMaxThreads);
        // As for the shared pool: work ends while the application object still exists.
        qAddPostRoutine(waitForBlockingWork);
        return made;
    }();
    return shared;
}
