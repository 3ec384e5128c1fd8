#pragma once

#include "Infrastructure/Platform/InotifyEvent.h"

#include <QList>

// Receives the events of the inotify watches it registered with InotifyHub.
class InotifySubscriber {
public:
    virtual ~InotifySubscriber() = default;

    // Called on the hub's thread, once per batch read from the queue, with this subscriber's
    // events in queue order. A queue overflow reaches every subscriber as one event with
    // IN_Q_OVERFLOW. Must not wait for the main thread.
    virtual void inotifyEvents(const QList<InotifyEvent>& events) = 0;
};
