#include "Common/Utilities/Debouncer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// The interval is long beside the pauses of the burst, so only a stall of a whole second between
// two calls could let the action run early.
TEST(Debouncer, ABurstRunsOnlyItsLastActionOneIntervalAfterTheLastCall)
{
    Debouncer debouncer(1000ms);
    int runs = 0;
    int lastValue = -1;
    QElapsedTimer sinceLastCall;
    qint64 quietBeforeRun = -1;
    for (int i = 0; i < 10; ++i) {
        debouncer.call([&, i] {
            ++runs;
            lastValue = i;
            quietBeforeRun = sinceLastCall.elapsed();
        });
        sinceLastCall.start();
        QTest::qWait(20);
        EXPECT_EQ(runs, 0) << "ran during the burst, after call " << i;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 20000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lastValue, 9);
    EXPECT_GE(quietBeforeRun, 995);
    QTest::qWait(250);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending());
}

TEST(Debouncer, CancelledAndDestroyedDebouncersRunNothing)
{
    int runs = 0;
    Debouncer debouncer(60ms);
    debouncer.call([&] { ++runs; });
    debouncer.cancel();
    EXPECT_FALSE(debouncer.isPending());

    auto destroyed = std::make_unique<Debouncer>(30ms);
    destroyed->call([&] { ++runs; });
    destroyed.reset();

    QTest::qWait(150);
    EXPECT_EQ(runs, 0);
}

TEST(Debouncer, AnActionMaySubmitAgain)
{
    Debouncer debouncer(20ms);
    int runs = 0;
    std::function<void()> action = [&] {
        if (++runs < 3)
            debouncer.call(action);
    };
    debouncer.call(action);
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs >= 3; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(runs, 3);
}
