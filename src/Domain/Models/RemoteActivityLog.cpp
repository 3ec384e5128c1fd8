/*
 * Stamps messages into a bounded in-memory list and passes them on to one sink shared by the logs
 * of the process. The list belongs to one log and its thread, while the sink sits behind a mutex
 * because it may be installed from another thread.
 */
#include "Domain/Models/RemoteActivityLog.h"

#include <QMutex>
#include <QThread>

namespace {

struct SinkHolder {
    QMutex mutex;
    RemoteActivityLog::FileSink sink;
};

SinkHolder& sinkHolder()
{
    // Built on first use, and C++ makes that initialisation thread-safe, so a log may append
    // before a sink was installed.
    static SinkHolder holder;
    return holder;
}

} // namespace

RemoteActivityLog::RemoteActivityLog(const QString& tag, QObject* parent)
    : QObject(parent)
    , m_tag(tag)
{
}

void RemoteActivityLog::append(const QString& message, Level level)
{
    Q_ASSERT(QThread::currentThread() == thread());
    Entry entry{QUuid::createUuid(), QDateTime::currentDateTimeUtc(), level, message};
    m_entries.append(entry);
    emit entriesChanged();

    // Listeners of the first signal can see 201 entries; the trim then removes 201 - 200 = 1 from
    // the front.
    if (m_entries.size() > maxEntries) {
        m_entries.remove(0, m_entries.size() - maxEntries);
        emit entriesChanged();
    }

    // The sink is copied under the lock and called after its release, so a slow sink does not
    // block setFileSink and one that calls setFileSink does not deadlock. A sink replaced in
    // between may still get this line.
    FileSink sink;
    {
        SinkHolder& holder = sinkHolder();
        QMutexLocker lock(&holder.mutex);
        sink = holder.sink;
    }
    if (sink)
        sink(entry.timestamp, fileWord(level), m_tag, message);
}

void RemoteActivityLog::setFileSink(FileSink sink)
{
    SinkHolder& holder = sinkHolder();
    QMutexLocker lock(&holder.mutex);
    holder.sink = std::move(sink);
}

QString fileWord(RemoteActivityLog::Level level)
{
    switch (level) {
    case RemoteActivityLog::Level::info: return QStringLiteral("INFO");
    case RemoteActivityLog::Level::success: return QStringLiteral("OK");
    case RemoteActivityLog::Level::warning: return QStringLiteral("WARN");
    case RemoteActivityLog::Level::error: return QStringLiteral("ERROR");
    case RemoteActivityLog::Level::transfer: return QStringLiteral("XFR");
    }
    return QStringLiteral("INFO");
}
