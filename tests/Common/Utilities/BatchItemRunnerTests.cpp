#include "Common/Utilities/BatchItemRunner.h"
#include "Common/Utilities/ThrottledAdvance.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/FileNameBytes.h"

#include <QSemaphore>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <variant>

namespace {

using namespace std::chrono_literals;
using Runner = BatchItemRunner<int, std::monostate>;

bool finishes(const QFuture<void>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, 5000);
}

QString nameOf(const int& item)
{
    return QString::number(item);
}

// Items block until released, so a test sees exactly which ones are in flight.
struct Gate {
    std::mutex mutex;
    QList<int> started;
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    QSemaphore release;

    std::monostate pass(int item)
    {
        {
            std::lock_guard lock(mutex);
            started << item;
        }
        const int now = ++inFlight;
        int seen = mostInFlight.load();
        while (now > seen && !mostInFlight.compare_exchange_weak(seen, now)) {
        }
        release.acquire();
        --inFlight;
        return {};
    }
    qsizetype startedCount()
    {
        std::lock_guard lock(mutex);
        return started.size();
    }
};

// Opens the gate and lets the batch end when the test leaves, also through a failed assertion, so
// a failure fails fast and no call or handler outlives what it uses.
class GateOpener {
public:
    GateOpener(Gate& gate, const QFuture<void>& done)
        : m_gate(gate)
        , m_done(done)
    {
    }
    ~GateOpener()
    {
        m_gate.release.release(1000);
        finishes(m_done);
    }

private:
    Gate& m_gate;
    QFuture<void> m_done;
};

} // namespace

TEST(ThrottledAdvance, PublishesAtMostOncePerIntervalAndEverythingAtTheEnd)
{
    FileTransferProgress progress;
    auto now = std::chrono::steady_clock::time_point{};
    ThrottledAdvance advance(&progress, 100ms, [&] { return now; });
    int changes = 0;
    QObject::connect(&progress, &FileTransferProgress::completedChanged, [&] { ++changes; });

    advance.advance("a");
    now += 50ms;
    advance.advance("b");
    EXPECT_EQ(progress.completed(), 0);
    now += 50ms;
    advance.advance("c");
    EXPECT_EQ(progress.completed(), 3);
    EXPECT_EQ(progress.currentFileName(), "c");
    EXPECT_EQ(changes, 1);
    now += 10ms;
    advance.advance("d");
    EXPECT_EQ(progress.completed(), 3);
    advance.flush();
    advance.flush();
    EXPECT_EQ(progress.completed(), 4);
    EXPECT_EQ(progress.currentFileName(), "d");
    EXPECT_EQ(changes, 2);
}

TEST(BatchItemRunner, KeepsFourInFlightStartedInListOrderAndCountsEveryItem)
{
    FileTransferProgress progress;
    Gate gate;
    QList<int> handled;
    const QList<int> items{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QFuture<void> done = Runner::run(
        items, &progress, {}, [&](const int& item) { return gate.pass(item); }, nameOf,
        [&](const Runner::Result& result) {
            EXPECT_TRUE(result.outcome.has_value());
            handled << result.item;
        });
    const GateOpener opener(gate, done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.startedCount() == 4; }, 5000));
    QTest::qWait(20);
    EXPECT_EQ(gate.startedCount(), 4);
    // Each end starts exactly the next item of the list.
    for (int next = 4; next < 10; ++next) {
        gate.release.release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.startedCount() == next + 1; }, 5000));
        std::lock_guard lock(gate.mutex);
        EXPECT_EQ(gate.started.last(), next);
    }
    gate.release.release(4);
    ASSERT_TRUE(finishes(done));
    std::sort(gate.started.begin(), gate.started.begin() + 4);
    EXPECT_EQ(gate.started, items);
    EXPECT_LE(gate.mostInFlight.load(), 4);
    EXPECT_EQ(handled.size(), 10);
    EXPECT_EQ(progress.completed(), 10);
}

TEST(BatchItemRunner, StartsNoMoreCallsThanItemsAndCarriesErrorsAsResults)
{
    FileTransferProgress progress;
    std::atomic<int> calls{0};
    int failures = 0;
    QFuture<void> done = Runner::run(
        {1, 2, 3}, &progress, {},
        [&](const int& item) -> std::monostate {
            ++calls;
            if (item == 2)
                throw std::runtime_error("denied");
            return {};
        },
        nameOf, [&](const Runner::Result& result) { failures += !result.outcome.has_value(); });
    ASSERT_TRUE(finishes(done));
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(progress.completed(), 3);

    QFuture<void> empty = Runner::run({}, &progress, {}, nullptr, nameOf, nullptr);
    EXPECT_TRUE(empty.isFinished());
}

TEST(BatchItemRunner, ACancelLetsTheCallsInFlightFinishAndStartsNoMore)
{
    for (const bool stopsOnCancel : {true, false}) {
        FileTransferProgress progress;
        Gate gate;
        int handled = 0;
        QFuture<void> done = Runner::run(
            {0, 1, 2, 3, 4, 5}, &progress, {.stopsOnCancel = stopsOnCancel},
            [&](const int& item) { return gate.pass(item); }, nameOf,
            [&](const Runner::Result&) { ++handled; });
        const GateOpener opener(gate, done);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.startedCount() == 4; }, 5000));
        progress.cancel();
        gate.release.release(6);
        ASSERT_TRUE(finishes(done));
        EXPECT_EQ(handled, stopsOnCancel ? 4 : 6);
        EXPECT_EQ(progress.completed(), handled);
    }
}

// The names a job reports, by its batches or by its workers, reach the progress views as the list
// shows names: a byte that is not UTF-8 escaped.
TEST(ThrottledAdvance, ReportedNamesAreShownAsTheListShowsThem)
{
    FileTransferProgress progress;
    progress.start(2);
    ThrottledAdvance advance(&progress, 100ms);
    advance.advance(FileNameBytes::toText("caf\xE9.txt"));
    advance.flush();
    EXPECT_EQ(progress.currentFileName(), QStringLiteral("caf\\xE9.txt"));
    progress.nameHolder()->set(FileNameBytes::toText("ton\xE9.wav"));
    progress.publishFromCompanions();
    EXPECT_EQ(progress.currentFileName(), QStringLiteral("ton\\xE9.wav"));
}
