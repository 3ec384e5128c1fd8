/*
 * Writes transfer log lines to a file per day. Lines arrive through append, either directly or
 * from RemoteActivityLog once the sink is installed, and are formatted and written on one serial
 * queue. That queue keeps them in the order they were queued and spares callers the disk work.
 */
#include "Infrastructure/Logging/ActivityLogFileWriter.h"

#include "Domain/Models/RemoteActivityLog.h"
#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/Logging/LogLineFormat.h"

// The naming function builds the same pattern as fileName, so the two must change together. The
// second argument is empty: unlike ActionLog, this writer supplies no pruning function.
ActivityLogFileWriter::ActivityLogFileWriter()
    : m_file(
        [](const QString& day) {
            return QStringLiteral("transfer-") + day + QStringLiteral(".log");
        },
        {})
    , m_queue(QStringLiteral("co.quenby.Tessaplume.activitylog"))
{
}

ActivityLogFileWriter& ActivityLogFileWriter::shared()
{
    // Destroyed at exit after the queue has written what is still pending.
    static ActivityLogFileWriter writer;
    return writer;
}

void ActivityLogFileWriter::installAsRemoteActivitySink()
{
    // The handler captures nothing and asks for shared() on each call, so installing it does not
    // itself create the writer.
    RemoteActivityLog::setFileSink(
        [](const QDateTime& time, const QString& levelWord, const QString& tag,
           const QString& message) { shared().append(time, levelWord, tag, message); });
}

void ActivityLogFileWriter::append(const QString& levelWord, const QString& tag,
                                   const QString& message)
{
    append(QDateTime::currentDateTime(), levelWord, tag, message);
}

void ActivityLogFileWriter::append(const QDateTime& time, const QString& levelWord,
                                   const QString& tag, const QString& message)
{
    // Capturing copies keeps the texts valid after the caller returns; the time was fixed before
    // queuing, so waiting does not alter it.
    m_queue.async([this, time, levelWord, tag, message] {
        const QByteArray line = (formatLine(time, levelWord, tag, message) + u'\n').toUtf8();
        m_file.write(line, LogLineFormat::day(time), LogFolder::path());
    });
}

void ActivityLogFileWriter::drain()
{
    m_queue.drain();
}

QString ActivityLogFileWriter::fileName(const QDate& day)
{
    return QStringLiteral("transfer-") + day.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".log");
}

// With level "INFO", tag "sync" and message "done", the timestamp is followed by two spaces,
// "[INFO]", a tab and "[sync] done". An empty tag drops its brackets too, leaving the message
// right after the tab.
QString ActivityLogFileWriter::formatLine(const QDateTime& time, const QString& levelWord,
                                          const QString& tag, const QString& message)
{
    // QDateTime::toString with a format string is locale-independent (the C locale's digits).
    QString line = time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    line += QStringLiteral("  [") + levelWord + QStringLiteral("]\t");
    if (!tag.isEmpty())
        line += u'[' + tag + QStringLiteral("] ");
    line += message;
    return line;
}
