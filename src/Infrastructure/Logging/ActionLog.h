#pragma once

#include "Infrastructure/Logging/DailyLogFile.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

// Writes user actions and lifecycle steps to the day's file "action-yyyy-MM-dd.log" (only the
// current day's file is kept) and keeps the last 30 action lines in memory for hang reports.
// Work runs in call order on the serial queue "co.quenby.Tessaplume.actionlog". Any thread.
class ActionLog {
public:
    static constexpr int recentCapacity = 30;

    static ActionLog& shared();

    // Queues one line and its ring update; O(1) for the caller.
    void append(const QString& tag, const QString& message);
    void append(const QDateTime& time, const QString& tag, const QString& message);

    // The last written action lines (at most 30), oldest first, without line feeds. A line still
    // queued is not in it yet. Any thread.
    QStringList recent() const;

    // Blocks until the lines queued so far are written. Tests and shutdown only.
    void drain();

    // "action-2024-05-01.log" for the day text "2024-05-01".
    static QString fileName(const QString& day);
    // Timestamp, two spaces, "[tag]" and two spaces unless the tag is empty, then the message.
    static QString formatLine(const QDateTime& time, const QString& tag, const QString& message);
    // Deletes every action file of `folder` other than the one of `keepDay`.
    static void pruneOldLogs(const QString& folder, const QString& keepDay);

private:
    ActionLog();

    mutable QMutex m_recentLock;
    QStringList m_recent;
    DailyLogFile m_file;
    SerialQueue m_queue;
};
