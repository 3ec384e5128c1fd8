/*
 * Hands each named post to the handlers registered under that name. A post on the main thread runs
 * them before it returns; one from elsewhere copies the notification into a queued call and
 * returns at once. Both paths end in the same delivery step, which walks a copy of the observer
 * list.
 */
#include "Common/Utilities/NotificationCenter.h"

#include "Infrastructure/Platform/MainThread.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter(QObject* parent)
    : QObject(parent)
{
}

void NotificationCenter::addObserver(const QString& name, QObject* context, Handler handler)
{
    Q_ASSERT(context);
    m_observers.push_back({name, context, std::move(handler)});
}

void NotificationCenter::removeObservers(QObject* context)
{
    std::erase_if(m_observers, [context](const Observer& observer) {
        return observer.context.isNull() || observer.context == context;
    });
}

void NotificationCenter::post(const QString& name, const QVariant& object,
                              const QVariantMap& userInfo)
{
    Notification notification{name, object, userInfo};
    if (!MainThread::isCurrent()) {
        QMetaObject::invokeMethod(
            this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
        return;
    }
    deliver(notification);
}

void NotificationCenter::deliver(const Notification& notification)
{
    std::erase_if(m_observers, [](const Observer& observer) { return observer.context.isNull(); });
    // Handlers may add or remove observers; deliver to the ones present at the post.
    const std::vector<Observer> snapshot = m_observers;
    for (const Observer& observer : snapshot) {
        // An earlier handler may have destroyed this context; an observer merely removed since the
        // copy still gets this post.
        if (observer.name == notification.name && !observer.context.isNull())
            observer.handler(notification);
    }
}
