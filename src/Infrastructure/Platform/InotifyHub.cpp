#include "Infrastructure/Platform/InotifyHub.h"

#include <QHash>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

InotifyHub& InotifyHub::shared()
{
    static InotifyHub hub;
    return hub;
}

InotifyHub::InotifyHub()
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_thread(*this)
{
    if (m_fd < 0)
        return;
    m_thread.setObjectName(QStringLiteral("co.quenby.Tessaplume.inotify"));
    QMutexLocker lock(&m_contextLock);
    m_thread.start();
    while (!m_context)
        m_contextReady.wait(&m_contextLock);
}

InotifyHub::~InotifyHub()
{
    if (m_fd < 0)
        return;
    m_thread.quit();
    m_thread.wait();
    ::close(m_fd);
}

void InotifyHub::ReaderThread::run()
{
    QObject context;
    QSocketNotifier notifier(m_hub.m_fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &context,
                     [this] { m_hub.readAndDispatch(); });
    {
        QMutexLocker lock(&m_hub.m_contextLock);
        m_hub.m_context = &context;
        m_hub.m_contextReady.wakeAll();
    }
    exec();
    QMutexLocker lock(&m_hub.m_contextLock);
    m_hub.m_context = nullptr;
}

int InotifyHub::addWatch(const QByteArray& path, std::uint32_t mask,
                         const std::shared_ptr<InotifySubscriber>& subscriber)
{
    if (m_fd < 0)
        return -ENOSYS;
    // The call looks the path up, which waits for ever on a mount that stopped answering: it
    // runs outside the lock, so that the other watches (the main thread's too) go on meanwhile.
    {
        QMutexLocker lock(&m_lock);
        ++m_addsInFlight;
    }
    const int watch = ::inotify_add_watch(m_fd, path.constData(), mask | IN_MASK_ADD);
    const int error = errno;
    QMutexLocker lock(&m_lock);
    --m_addsInFlight;
    if (watch < 0)
        return -error;
    std::vector<Registration>& registrations = m_watches[watch];
    for (const Registration& registration : registrations) {
        if (registration.key == subscriber.get())
            return watch;
    }
    registrations.push_back({subscriber.get(), subscriber});
    return watch;
}

void InotifyHub::removeWatch(int watch, const InotifySubscriber* subscriber)
{
    QMutexLocker lock(&m_lock);
    auto found = m_watches.find(watch);
    if (found == m_watches.end())
        return;
    std::erase_if(found->second, [subscriber](const Registration& registration) {
        return registration.key == subscriber || registration.subscriber.expired();
    });
    if (found->second.empty()) {
        // While an add is out it may be for this very watch: the kernel's watch then stays,
        // and its events find no one.
        if (m_addsInFlight == 0)
            ::inotify_rm_watch(m_fd, watch);
        m_watches.erase(found);
    }
}

void InotifyHub::post(std::function<void()> work)
{
    QMutexLocker lock(&m_contextLock);
    if (m_context)
        QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}

void InotifyHub::readAndDispatch()
{
    alignas(inotify_event) char buffer[64 * 1024];
    QList<InotifyEvent> events;
    for (;;) {
        const ssize_t count = ::read(m_fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        for (ssize_t offset = 0; offset < count;) {
            const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
            InotifyEvent event{raw->wd, raw->mask, raw->cookie, {}};
            if (raw->len > 0)
                event.name = QByteArray(raw->name); // NUL-padded to `len`
            events.append(std::move(event));
            offset += ssize_t(sizeof(inotify_event) + raw->len);
        }
    }
    if (events.isEmpty())
        return;

    struct Delivery {
        std::shared_ptr<InotifySubscriber> subscriber;
        QList<InotifyEvent> events;
    };
    std::vector<Delivery> deliveries;
    QHash<const InotifySubscriber*, size_t> deliveryIndex;
    auto deliveryFor = [&](const Registration& registration) -> Delivery* {
        auto index = deliveryIndex.constFind(registration.key);
        if (index != deliveryIndex.cend())
            return &deliveries[*index];
        std::shared_ptr<InotifySubscriber> subscriber = registration.subscriber.lock();
        if (!subscriber)
            return nullptr;
        deliveryIndex.insert(registration.key, deliveries.size());
        deliveries.push_back({std::move(subscriber), {}});
        return &deliveries.back();
    };

    bool overflowed = false;
    {
        QMutexLocker lock(&m_lock);
        for (const InotifyEvent& event : std::as_const(events)) {
            if (event.mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            auto found = m_watches.find(event.watch);
            if (found == m_watches.end())
                continue;
            for (const Registration& registration : found->second) {
                if (Delivery* delivery = deliveryFor(registration))
                    delivery->events.append(event);
            }
            // The kernel dropped the watch (folder deleted, file system unmounted).
            if (event.mask & IN_IGNORED)
                m_watches.erase(found);
        }
        // Lost events may concern any watch: every live subscriber hears of it.
        if (overflowed) {
            for (const auto& [watch, registrations] : m_watches) {
                for (const Registration& registration : registrations)
                    deliveryFor(registration);
            }
        }
    }
    for (Delivery& delivery : deliveries) {
        if (overflowed)
            delivery.events.append({-1, IN_Q_OVERFLOW, 0, {}});
        delivery.subscriber->inotifyEvents(delivery.events);
    }
}
