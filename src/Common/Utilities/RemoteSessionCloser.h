#pragma once

#include "Domain/Models/TabState.h"

#include <QList>
#include <QObject>

#include <chrono>

class QEventLoop;

// Closes the sessions of remote tabs that no window holds any more (closed tabs, stashed tabs of
// deleted workspaces, every remote tab at quit) and keeps each tab alive until its browser has
// disconnected. The tabs are held here, never inside a queued call, so a call the event loop never
// ran cannot release a tab while the application tears its event queue down. One instance, owned
// by the application object. Main thread only.
class RemoteSessionCloser : public QObject {
    Q_OBJECT
public:
    static RemoteSessionCloser& shared();

    // Starts the tab's disconnect on a later turn of the event loop.
    void close(const TabStatePtr& tab);
    // At quit: starts every disconnect not yet started and runs the event loop until all have
    // finished or `timeout` has passed; then lets go of every tab. True when all finished. O(n).
    bool finishAll(std::chrono::milliseconds timeout);
    // Tabs whose disconnect has not finished yet.
    qsizetype pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        TabStatePtr tab;
        bool started = false;
    };

    explicit RemoteSessionCloser(QObject* parent);
    void start(const TabState* tab);
    void finished(const TabState* tab);

    QList<Pending> m_pending;
    QEventLoop* m_waitLoop = nullptr;
};
