#include "Common/Utilities/ConcurrentURLCollector.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>
#include <vector>

TEST(ConcurrentURLCollector, KeepsEveryURLAppendedFromManyThreads)
{
    ConcurrentURLCollector collector;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&collector, t] {
            for (int i = 0; i < 500; ++i)
                collector.append(QUrl::fromLocalFile(QStringLiteral("/d/%1-%2").arg(t).arg(i)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const QList<QUrl> urls = collector.urls();
    EXPECT_EQ(urls.size(), 4000);
    EXPECT_EQ(QSet<QUrl>(urls.begin(), urls.end()).size(), 4000);
}
