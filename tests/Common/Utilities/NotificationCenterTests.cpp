/*
 * Checks that a post reaches the observers of its name in the order they registered, for as long
 * as their context object lives, and that a post from another thread waits for the main event
 * loop. The lambdas record deliveries in locals captured by reference.
 */
#include "Common/Utilities/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

TEST(NotificationCenter, DeliversByNameToLiveObserversInOrder)
{
    NotificationCenter center;
    QStringList seen;
    auto first = std::make_unique<QObject>();
    QObject second;
    center.addObserver("TessaplumeFileCopy", first.get(),
                       [&](const Notification& n) { seen << "first:" + n.object.toString(); });
    center.addObserver("TessaplumeFileCopy", &second,
                       [&](const Notification& n) { seen << "second:" + n.object.toString(); });
    center.addObserver("TessaplumeReloadPanels", &second,
                       [&](const Notification&) { seen << "reload"; });

    center.post("TessaplumeFileCopy", "left");
    // Destroying the context object ends its subscription, so the next post adds only
    // "second:right".
    first.reset();
    center.post("TessaplumeFileCopy", "right");
    center.removeObservers(&second);
    center.post("TessaplumeReloadPanels");

    EXPECT_EQ(seen, (QStringList{"first:left", "second:left", "second:right"}));
}

TEST(NotificationCenter, PostsFromWorkersArriveOnTheMainThread)
{
    NotificationCenter center;
    QObject context;
    QThread* deliveredOn = nullptr;
    QVariantMap info;
    center.addObserver("TessaplumeReloadPanels", &context, [&](const Notification& n) {
        deliveredOn = QThread::currentThread();
        info = n.userInfo;
    });
    std::unique_ptr<QThread> worker(QThread::create([&] {
        center.post("TessaplumeReloadPanels", {}, {{"count", 2}});
    }));
    worker->start();
    worker->wait();
    // wait() blocks without running the event loop, so the delivery is still queued. The worker
    // has ended, so reading deliveredOn here is no race.
    EXPECT_EQ(deliveredOn, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveredOn, QThread::currentThread());
    EXPECT_EQ(info.value("count").toInt(), 2);
}
