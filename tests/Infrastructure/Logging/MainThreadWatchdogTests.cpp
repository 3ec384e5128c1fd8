#include "Infrastructure/Logging/MainThreadWatchdog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

using namespace std::chrono_literals;

namespace {

struct Reports {
    std::mutex lock;
    QStringList lines;
    void add(const QString& line)
    {
        std::lock_guard guard(lock);
        lines.append(line);
    }
    QStringList taken()
    {
        std::lock_guard guard(lock);
        return std::exchange(lines, {});
    }
};

MainThreadWatchdog::Timing defaultTiming()
{
    return MainThreadWatchdog::Timing{};
}

} // namespace

TEST(MainThreadWatchdogTest, HangAfterBaselineIsReportedOnceThenRecovers)
{
    Reports reports;
    MainThreadWatchdog watchdog(defaultTiming(), [&](const QString& m) { reports.add(m); });
    const MainThreadWatchdog::Instant t = MainThreadWatchdog::clockNow();
    watchdog.acknowledge(t + 1s);
    for (int second = 2; second <= 4; ++second)
        watchdog.tick(t + std::chrono::seconds(second));
    EXPECT_TRUE(reports.taken().isEmpty());
    watchdog.tick(t + 5s);
    const QStringList hang = reports.taken();
    ASSERT_EQ(hang.size(), 1);
    // Not started on the main thread, so no stack is known.
    EXPECT_TRUE(hang[0].startsWith("MAIN THREAD HANG ≥4s — UI not responding.\n[main thread stack]\n"
                                   "(main thread unreachable)\n[last actions]\n"))
        << hang[0].toStdString();
    watchdog.tick(t + 6s);
    watchdog.tick(t + 7s);
    EXPECT_TRUE(reports.taken().isEmpty());
    watchdog.acknowledge(t + 7200ms);
    watchdog.acknowledge(t + 7300ms);
    EXPECT_EQ(reports.taken(), QStringList{"MAIN THREAD RECOVERED — 6.2s stall, recovered."});
}

TEST(MainThreadWatchdogTest, StallsBeforeBaselineAndSleepGapsAreNotReported)
{
    Reports reports;
    MainThreadWatchdog watchdog(defaultTiming(), [&](const QString& m) { reports.add(m); });
    const MainThreadWatchdog::Instant t = MainThreadWatchdog::clockNow();
    for (int second = 1; second <= 8; ++second)
        watchdog.tick(t + std::chrono::seconds(second));
    EXPECT_TRUE(reports.taken().isEmpty());

    watchdog.acknowledge(t + 9s);
    watchdog.tick(t + 10s);
    watchdog.tick(t + 70s); // the machine slept for a minute
    watchdog.tick(t + 71s);
    EXPECT_TRUE(reports.taken().isEmpty());
    watchdog.tick(t + 74s); // four seconds after the reset: a real hang
    EXPECT_EQ(reports.taken().size(), 1);

    // A gap while a hang is reported forgets it: the next answer writes no recovery line.
    watchdog.tick(t + 80s);
    watchdog.acknowledge(t + 80500ms);
    EXPECT_TRUE(reports.taken().isEmpty());
}

TEST(MainThreadWatchdogTest, RealHangReportsTheMainThreadStack)
{
    Reports reports;
    MainThreadWatchdog::Timing timing;
    timing.tickInterval = std::chrono::milliseconds(40);
    timing.hang = 300ms;
    timing.sleepGap = 10s;
    MainThreadWatchdog watchdog(timing, [&](const QString& m) { reports.add(m); });
    watchdog.start();

    const auto spin = [](int ms) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    spin(200); // the baseline
    QThread::msleep(700);
    spin(300);

    const QStringList lines = reports.taken();
    ASSERT_EQ(lines.size(), 2) << lines.join("\n---\n").toStdString();
    EXPECT_TRUE(lines[0].startsWith("MAIN THREAD HANG ≥0s — UI not responding.\n[main thread stack]\n 0  "))
        << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("failed")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("sleep")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("MAIN THREAD RECOVERED — 0.")) << lines[1].toStdString();
}
