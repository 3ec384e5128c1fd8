#include "Infrastructure/Platform/IntervalTicker.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

TEST(IntervalTicker, TicksOnlyBetweenStartAndStop)
{
    std::atomic<int> ticks = 0;
    IntervalTicker ticker(20ms, [&] { ++ticks; });
    QThread::msleep(60);
    EXPECT_EQ(ticks, 0) << "no tick before start()";

    ticker.start();
    for (int waited = 0; ticks < 2 && waited < 2000; waited += 10)
        QThread::msleep(10);
    EXPECT_GE(ticks, 2);

    ticker.stop();
    const int stoppedAt = ticks;
    QThread::msleep(80);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_FALSE(ticker.isRunning());
}

TEST(IntervalTicker, StartingAgainRestartsTheCount)
{
    std::atomic<int> ticks = 0;
    IntervalTicker ticker(1s, [&] { ++ticks; });
    ticker.start();
    for (int i = 0; i < 4; ++i) {
        QThread::msleep(300);
        ticker.start();
    }
    EXPECT_EQ(ticks, 0) << "each start() pushes the next tick a whole interval away";
}
