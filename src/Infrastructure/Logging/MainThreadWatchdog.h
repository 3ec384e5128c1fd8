#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Notices when the main thread stops answering. A worker thread ticks every second and asks the
// main thread to acknowledge; once the main thread has answered at least once, four seconds
// without an answer give one hang report (the main thread's stack and the last 30 actions), and
// the next answer gives one recovery line. A gap between ticks of more than three seconds means
// the machine slept: the stall is forgotten without a line. Reports go to the diagnostic file
// as errors under "Lifecycle".
class MainThreadWatchdog {
public:
    // A moment of the boot-time clock, which keeps running while the machine sleeps. Whole
    // nanoseconds, so that the rules below compare exactly: in seconds as a double, four seconds
    // between two moments of a clock at a few hundred seconds could come out a hair short.
    using Instant = std::chrono::nanoseconds;

    struct Timing {
        std::chrono::milliseconds tickInterval{1000};
        std::chrono::milliseconds hang{4000};
        std::chrono::milliseconds sleepGap{3000};
        std::chrono::milliseconds sampleTimeout{500};
    };
    using Reporter = std::function<void(const QString& message)>;

    // The process-wide watchdog; never destroyed.
    static MainThreadWatchdog& shared();

    // A watchdog of its own (tests): `reporter` receives each report instead of the log.
    explicit MainThreadWatchdog(Timing timing, Reporter reporter = {});
    ~MainThreadWatchdog();
    MainThreadWatchdog(const MainThreadWatchdog&) = delete;
    MainThreadWatchdog& operator=(const MainThreadWatchdog&) = delete;

    // Starts the ticks (first call only). Call it on the main thread: only then can reports show
    // the main thread's stack; from another thread they show the no-stack text.
    void start();

    // The steps of the ticking thread and of the main thread at `now`. Exposed so the state rules
    // can be driven directly.
    void tick(Instant now);
    void acknowledge(Instant now);

    static Instant clockNow();

    // "MAIN THREAD HANG ≥<s>s — ..." with the stack text and the joined actions.
    static QString hangReport(double secondsSinceAck, const QString& stack,
                              const QStringList& actions);
    // "MAIN THREAD RECOVERED — <s.s>s ...".
    static QString recoveryLine(double stalledSeconds);

private:
    void run();
    QString mainThreadStack() const;
    void report(const QString& message) const;

    const Timing m_timing;
    const Reporter m_reporter;
    std::atomic<bool> m_stackKnown{false};

    std::mutex m_lock;
    Instant m_lastAck;
    Instant m_lastTick;
    bool m_hangReported = false;
    Instant m_hangStart;
    bool m_hasBaseline = false;

    std::mutex m_runLock;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
    std::thread m_thread;
    // Acknowledgements queued on the main thread check it before touching the watchdog.
    std::shared_ptr<MainThreadWatchdog*> m_self;
};
