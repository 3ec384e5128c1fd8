#include "Infrastructure/Platform/ComputePool.h"

#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/KeptThreads.h"
#include "Infrastructure/Platform/LastingThreadPool.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// How far below the thread that makes them the pool's threads run, as desktops run background
// work. Qt's painting hands parts of its fills to Qt's own pool and waits for them: with a busy
// thread of this pool on every core, each of those helpers queued behind one for a time slice,
// and a repaint of the window waited for dozens of them (over 100 ms beside a parallel build).
constexpr int kNiceness = 10;

// A thread takes its priority from the thread that makes it, so each of the pool's threads
// lowers its own (the nice value is a thread's own on Linux), all made at once and kept: a
// thread made later would run at the full priority.
void lowerOwnPriority()
{
    errno = 0;
    static_cast<void>(::nice(kNiceness));
}

} // namespace

QThreadPool* ComputePool::instance()
{
    // A search on a mount that stopped answering may never return.
    static QThreadPool* const shared = [] {
        QThreadPool* pool = LastingThreadPool::make(
            QStringLiteral("co.quenby.Tessaplume.compute"),
            std::max(2, QThread::idealThreadCount()), BlockingWorkPool::kQuitWait,
            QStringLiteral("Quitting with %1 tasks of the app's own pool still running"));
        KeptThreads::start(*pool, lowerOwnPriority);
        return pool;
    }();
    return shared;
}
