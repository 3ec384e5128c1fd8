#include "Common/Utilities/RemoteSessionCloser.h"

#include "Common/Utilities/RemoteTabBrowser.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QPointer>
#include <QTimer>

RemoteSessionCloser& RemoteSessionCloser::shared()
{
    static QPointer<RemoteSessionCloser> instance;
    if (!instance)
        instance = new RemoteSessionCloser(QCoreApplication::instance());
    return *instance;
}

RemoteSessionCloser::RemoteSessionCloser(QObject* parent)
    : QObject(parent)
{
}

void RemoteSessionCloser::close(const TabStatePtr& tab)
{
    if (!tab)
        return;
    m_pending.append({tab, false});
    // The queued call names the tab only by address; the tab itself stays in `m_pending`.
    QMetaObject::invokeMethod(
        this, [this, raw = tab.data()] { start(raw); }, Qt::QueuedConnection);
}

void RemoteSessionCloser::start(const TabState* tab)
{
    for (Pending& pending : m_pending) {
        if (pending.tab.data() != tab || pending.started)
            continue;
        pending.started = true;
        RemoteTabBrowser* browser = RemoteTabBrowser::of(*pending.tab);
        if (!browser) {
            finished(tab);
            return;
        }
        MainThread::relay(browser->disconnectFromServer()).then(
            MainThread::continuationContext(),
            [self = QPointer<RemoteSessionCloser>(this), tab] {
                if (self)
                    self->finished(tab);
            });
        return;
    }
}

void RemoteSessionCloser::finished(const TabState* tab)
{
    // Only the first entry: the same tab may have been handed in twice.
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i].tab.data() == tab && m_pending[i].started) {
            m_pending.removeAt(i);
            if (m_pending.isEmpty() && m_waitLoop)
                m_waitLoop->quit();
            return;
        }
    }
}

bool RemoteSessionCloser::finishAll(std::chrono::milliseconds timeout)
{
    QList<const TabState*> waiting;
    for (const Pending& pending : std::as_const(m_pending)) {
        if (!pending.started)
            waiting.append(pending.tab.data());
    }
    for (const TabState* tab : std::as_const(waiting))
        start(tab);
    if (!m_pending.isEmpty()) {
        QEventLoop loop;
        m_waitLoop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        m_waitLoop = nullptr;
    }
    const bool allFinished = m_pending.isEmpty();
    m_pending.clear();
    return allFinished;
}
