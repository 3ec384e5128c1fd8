/*
 * Detects a stalled main loop from a background thread. Each tick posts a small job to the main
 * thread, and the time since such a job last ran shows how long the loop has been stuck. Past the
 * limit, tick reports the main thread's stack and the recent actions once; the next
 * acknowledgement reports the recovery. The times and hang flags are shared by both threads under
 * m_lock, while m_runLock covers starting and stopping the thread.
 */
#include "Infrastructure/Logging/MainThreadWatchdog.h"

#include "Infrastructure/Logging/ActionLog.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Logging/MainThreadSampler.h"
#include "Infrastructure/Platform/MainThread.h"

#include <QStringList>

#include <time.h>

MainThreadWatchdog& MainThreadWatchdog::shared()
{
    // Leaked on purpose: its thread runs until the process ends.
    static auto* watchdog = new MainThreadWatchdog(Timing{});
    return *watchdog;
}

// m_self is a shared holder of this pointer. Posted jobs keep only a weak reference to it, so a
// job that runs after destruction finds nothing and does nothing.
MainThreadWatchdog::MainThreadWatchdog(Timing timing, Reporter reporter)
    : m_timing(timing)
    , m_reporter(std::move(reporter))
    , m_lastAck(clockNow())
    , m_lastTick(m_lastAck)
    , m_hangStart(m_lastAck)
    , m_self(std::make_shared<MainThreadWatchdog*>(this))
{
}

MainThreadWatchdog::~MainThreadWatchdog()
{
    {
        // The flag changes under the lock the loop waits with, so the wake-up cannot slip in
        // between its check and its wait.
        std::lock_guard lock(m_runLock);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void MainThreadWatchdog::start()
{
    // The sampler records whichever thread calls it, so this is skipped elsewhere; without it,
    // hang reports carry a placeholder instead of a stack.
    if (MainThread::isCurrent()) {
        MainThreadSampler::recordMainThread();
        m_stackKnown = true;
    }
    std::lock_guard runLock(m_runLock);
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_lock);
        m_lastAck = m_lastTick = clockNow();
        // Until the main loop has acknowledged once, tick reports no hang, so a long start-up
        // before the loop runs does not count as one.
        m_hasBaseline = false;
    }
    m_thread = std::thread([this] { run(); });
}

void MainThreadWatchdog::run()
{
    std::unique_lock runLock(m_runLock);
    // Returns false when the interval passes without a stop request, which leads to a tick, and
    // true once stopping is set.
    while (!m_stopSignal.wait_for(runLock, m_timing.tickInterval, [this] { return m_stopping; })) {
        // Released during the tick, which may wait for a stack sample, so the destructor can set
        // its flag meanwhile.
        runLock.unlock();
        tick(clockNow());
        runLock.lock();
    }
}

namespace {

double seconds(MainThreadWatchdog::Instant duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

void MainThreadWatchdog::tick(Instant now)
{
    // Without an application there is no main loop left to watch: the process is exiting, and
    // the log writers may already be gone.
    if (!QCoreApplication::instance())
        return;
    std::weak_ptr<MainThreadWatchdog*> self = m_self;
    MainThread::post([self] {
        if (const auto watchdog = self.lock())
            (*watchdog)->acknowledge(clockNow());
    });
    Instant sinceAck{};
    {
        std::lock_guard lock(m_lock);
        const Instant sinceTick = now - m_lastTick;
        m_lastTick = now;
        // Such a gap between two ticks means this thread did not run either, as during system
        // sleep. The count restarts from now, and clearing the flag also prevents a recovery line
        // for that time.
        if (sinceTick > m_timing.sleepGap) {
            m_lastAck = now;
            m_hangReported = false;
            return;
        }
        sinceAck = now - m_lastAck;
        if (!m_hasBaseline || sinceAck < m_timing.hang || m_hangReported)
            return;
        m_hangReported = true;
        // Keeps the last sign of life before the hang, so the recovery line measures the whole
        // stall: acknowledged at 100 s and again at 112.5 s, it gives 12.5 s.
        m_hangStart = m_lastAck;
    }
    // Never while `m_lock` is held: the action ring has its own lock.
    report(hangReport(seconds(sinceAck), mainThreadStack(), ActionLog::shared().recent()));
}

void MainThreadWatchdog::acknowledge(Instant now)
{
    bool wasReported = false;
    bool hadBaseline = false;
    Instant stalled{};
    {
        std::lock_guard lock(m_lock);
        wasReported = m_hangReported;
        stalled = now - m_hangStart;
        m_lastAck = now;
        // Several posted jobs may have piled up during a hang. The first to run clears the flag
        // and reports the recovery; the others find it cleared and only refresh the time.
        m_hangReported = false;
        hadBaseline = m_hasBaseline;
        m_hasBaseline = true;
    }
    if (wasReported && hadBaseline)
        report(recoveryLine(seconds(stalled)));
}

MainThreadWatchdog::Instant MainThreadWatchdog::clockNow()
{
    // CLOCK_BOOTTIME also advances while the system is suspended, which lets tick notice a sleep
    // as a large gap.
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

QString MainThreadWatchdog::hangReport(double secondsSinceAck, const QString& stack,
                                       const QStringList& actions)
{
    return QStringLiteral("MAIN THREAD HANG ≥") + QString::number(secondsSinceAck, 'f', 0)
           + QStringLiteral("s — UI not responding.\n[main thread stack]\n") + stack
           + QStringLiteral("\n[last actions]\n") + actions.join(u'\n');
}

QString MainThreadWatchdog::recoveryLine(double stalledSeconds)
{
    return QStringLiteral("MAIN THREAD RECOVERED — ") + QString::number(stalledSeconds, 'f', 1)
           + QStringLiteral("s stall, recovered.");
}

QString MainThreadWatchdog::mainThreadStack() const
{
    if (!m_stackKnown)
        return QStringLiteral("(main thread unreachable)");
    // Runs without m_lock, so the main thread can still acknowledge while this thread waits for
    // the sample.
    const MainThreadSampler::Result result = MainThreadSampler::sample(m_timing.sampleTimeout);
    if (const auto* frames = std::get_if<std::vector<std::uintptr_t>>(&result))
        return MainThreadSampler::describe(*frames);
    switch (std::get<MainThreadSampler::Failure>(result)) {
    case MainThreadSampler::Failure::noMainThread:
        return QStringLiteral("(main thread unreachable)");
    case MainThreadSampler::Failure::signalFailed:
        return QStringLiteral("(suspend failed)");
    case MainThreadSampler::Failure::noAnswer:
        return QStringLiteral("(thread state query failed)");
    }
    // Not reached for the three failures above; it gives the function a result on every path.
    return {};
}

void MainThreadWatchdog::report(const QString& message) const
{
    // A given reporter replaces the log entry rather than adding to it. Hangs are reported on the
    // thread that ticks, recoveries on the one that acknowledges.
    if (m_reporter)
        m_reporter(message);
    else
        AppLog::error(LogCategory::lifecycle, message);
}
