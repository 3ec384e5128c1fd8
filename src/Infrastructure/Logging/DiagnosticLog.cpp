/*
 * Queues diagnostic lines and writes them to day files through one DailyLogFile, which only the
 * queue's jobs touch. An append captures its time and texts; the job later formats the line and
 * picks the file from that same time. Opening a day's file triggers pruneOldLogs.
 */
#include "Infrastructure/Logging/DiagnosticLog.h"

#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/Logging/LogLineFormat.h"

#include <QDir>
#include <QFile>

namespace {
const QString filePrefix = QStringLiteral("diagnostic-");
}

DiagnosticLog::DiagnosticLog()
    : m_file(&DiagnosticLog::fileName,
             [](const QString& folder, const QString&) {
                 // The cutoff follows the clock, not the day of the line being written, so a
                 // delayed line does not shift it.
                 pruneOldLogs(folder, QDateTime::currentDateTime());
             })
    , m_queue(QStringLiteral("co.quenby.Tessaplume.diagnosticlog"))
{
}

DiagnosticLog& DiagnosticLog::shared()
{
    // Destroyed at exit after its queue has written what is still pending.
    static DiagnosticLog log;
    return log;
}

void DiagnosticLog::append(const QString& level, const QString& tag, const QString& message)
{
    append(QDateTime::currentDateTime(), level, tag, message);
}

void DiagnosticLog::append(const QDateTime& time, const QString& level, const QString& tag,
                           const QString& message)
{
    // Captured by value, because the caller's strings may be gone when the job runs.
    m_queue.async([this, time, level, tag, message] {
        const QByteArray bytes = (formatLine(time, level, tag, message) + u'\n').toUtf8();
        // The folder is looked up when the job runs, so a changed override also affects lines
        // already queued.
        m_file.write(bytes, LogLineFormat::day(time), LogFolder::path());
    });
}

void DiagnosticLog::drain()
{
    m_queue.drain();
}

QString DiagnosticLog::fileName(const QString& day)
{
    return filePrefix + day + QStringLiteral(".log");
}

QString DiagnosticLog::formatLine(const QDateTime& time, const QString& level, const QString& tag,
                                  const QString& message)
{
    return LogLineFormat::timestamp(time) + QStringLiteral("  [") + level + QStringLiteral("]  ")
           + LogLineFormat::tagPrefix(tag, QStringLiteral("  ")) + message;
}

void DiagnosticLog::pruneOldLogs(const QString& folder, const QDateTime& now)
{
    // On 2024-05-10 the cutoff is "2024-05-03": that day's file stays and "2024-05-02" goes.
    const QString cutoffDay = LogLineFormat::day(now.addDays(-7));
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const std::optional<QString> day = LogLineFormat::dayOfFileName(name, filePrefix);
        if (day && *day < cutoffDay)
            QFile::remove(folder + u'/' + name);
    }
}
