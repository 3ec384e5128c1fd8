#include "Domain/Support/AppError.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <vector>

namespace {

class SampleError : public AppError {
public:
    QString localizationKey() const override { return QStringLiteral("sample.error"); }
    QString description() const override { return QStringLiteral("sample failure"); }
};

} // namespace

TEST(SerialQueue, RunsWorkOneAtATimeInSubmissionOrderOffTheCallingThread)
{
    SerialQueue queue(QStringLiteral("co.quenby.Tessaplume.test"));
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    QThread* caller = QThread::currentThread();
    std::atomic<bool> ranOnCaller{false};
    QList<QFuture<int>> futures;
    for (int i = 0; i < 50; ++i) {
        futures << queue.async([&, i] {
            if (running.fetch_add(1) != 0)
                overlapped = true;
            if (QThread::currentThread() == caller)
                ranOnCaller = true;
            order.push_back(i);
            running.fetch_sub(1);
            return i * 2;
        });
    }
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(futures[i].result(), i * 2);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(ranOnCaller);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(SerialQueue, ErrorsReachTheFutureWithTheirOwnType)
{
    SerialQueue queue(QStringLiteral("co.quenby.Tessaplume.test"));
    QFuture<int> failing = queue.async([]() -> int { throw SampleError(); });
    QFuture<void> later = queue.async([] {});
    EXPECT_THROW(failing.waitForFinished(), SampleError);
    later.waitForFinished();
    try {
        failing.result();
        FAIL() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("sample failure"));
        EXPECT_STREQ(error.what(), "sample failure");
    }
}

TEST(SerialQueue, DestructionWaitsForSubmittedWork)
{
    std::atomic<int> done{0};
    {
        SerialQueue queue(QStringLiteral("co.quenby.Tessaplume.test"));
        for (int i = 0; i < 5; ++i)
            queue.async([&] {
                QThread::msleep(2);
                ++done;
            });
    }
    EXPECT_EQ(done, 5);
}
