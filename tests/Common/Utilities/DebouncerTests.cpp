#include "Common/Utilities/Debouncer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

TEST(Debouncer, ABurstRunsOnlyItsLastActionOneIntervalAfterTheLastCall)
{
    Debouncer debouncer(200ms);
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
        QTest::qWait(40);
        EXPECT_EQ(runs, 0) << "ran during the burst, after call " << i;
    }
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 2000);
    EXPECT_EQ(lastValue, 9);
    EXPECT_GE(quietBeforeRun, 195);
    QTest::qWait(250);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(debouncer.isPending());
}

TEST(Debouncer, CancelledAndDestroyedDebouncersRunNothing)
{
    int runs = 0;
    Debouncer debouncer(60ms);
    debouncer.call([&] { ++runs; });
    QTest::qWait(30);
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
    QTRY_COMPARE_WITH_TIMEOUT(runs, 3, 2000);
}
