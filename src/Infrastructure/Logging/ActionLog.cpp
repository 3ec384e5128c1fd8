/*
 * Formats action lines and stores them twice: in a short in-memory list and in a file per day.
 * Callers only queue the work; the serial queue formats a line, adds it to the list under a lock
 * and then writes it to the file. Because recent() takes that same lock, it can be called while
 * the queue is working.
 */
#include "Infrastructure/Logging/ActionLog.h"

#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/Logging/LogLineFormat.h"

#include <QDir>
#include <QFile>

namespace {
const QString filePrefix = QStringLiteral("action-");
}

ActionLog::ActionLog()
    : m_file(&ActionLog::fileName, &ActionLog::pruneOldLogs)
    , m_queue(QStringLiteral("co.quenby.Tessaplume.actionlog"))
{
}

ActionLog& ActionLog::shared()
{
    // Destroyed at exit after its queue has written what is still pending.
    static ActionLog log;
    return log;
}

void ActionLog::append(const QString& tag, const QString& message)
{
    append(QDateTime::currentDateTime(), tag, message);
}

void ActionLog::append(const QDateTime& time, const QString& tag, const QString& message)
{
    // The arguments are captured by value because the caller may be gone when this runs. The time
    // was taken before queuing, so a delay does not shift the timestamp.
    m_queue.async([this, time, tag, message] {
        const QString line = formatLine(time, tag, message);
        {
            // The lock ends before the file is written, so a slow disk does not hold up recent().
            QMutexLocker lock(&m_recentLock);
            m_recent.append(line);
            if (m_recent.size() > recentCapacity)
                m_recent.remove(0, m_recent.size() - recentCapacity);
        }
        // The day comes from the line's own time, so a line queued just before midnight still
        // belongs to the old day.
        m_file.write((line + u'\n').toUtf8(), LogLineFormat::day(time), LogFolder::path());
    });
}

QStringList ActionLog::recent() const
{
    QMutexLocker lock(&m_recentLock);
    return m_recent;
}

void ActionLog::drain()
{
    m_queue.drain();
}

QString ActionLog::fileName(const QString& day)
{
    return filePrefix + day + QStringLiteral(".log");
}

QString ActionLog::formatLine(const QDateTime& time, const QString& tag, const QString& message)
{
    return LogLineFormat::timestamp(time) + QStringLiteral("  ")
           + LogLineFormat::tagPrefix(tag, QStringLiteral("  ")) + message;
}

void ActionLog::pruneOldLogs(const QString& folder, const QString& keepDay)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        // Names from which no day can be read are left alone, so other files in the folder
        // survive.
        const std::optional<QString> day = LogLineFormat::dayOfFileName(name, filePrefix);
        if (day && *day != keepDay)
            QFile::remove(folder + u'/' + name);
    }
}
