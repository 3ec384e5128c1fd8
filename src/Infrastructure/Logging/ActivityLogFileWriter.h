#pragma once

#include "Infrastructure/Logging/DailyLogFile.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Appends the lines of the remote activity logs to the day's file "transfer-yyyy-MM-dd.log" in the
// app's log folder, creating it when missing. Writes run in call order on the serial queue
// "co.quenby.Tessaplume.activitylog", so callers (the main thread) never wait for the disk; the
// day's file stays open for all its lines and is never pruned; a failed write is dropped
// silently. The writer records exactly the text it is given: callers keep
// secrets out of their messages.
class ActivityLogFileWriter {
public:
    // The process-wide writer.
    static ActivityLogFileWriter& shared();

    // Makes every `RemoteActivityLog` mirror its entries through `shared()`. Called once at
    // start-up by the application shell.
    static void installAsRemoteActivitySink();

    // Queues one line stamped with the time of the call (or `time`); returns at once. Any thread.
    void append(const QString& levelWord, const QString& tag, const QString& message);
    void append(const QDateTime& time, const QString& levelWord, const QString& tag,
                const QString& message);

    // Blocks until the lines queued so far are written. Shutdown and tests only.
    void drain();

    // The day file's name for `day` (local calendar day): "transfer-2024-05-01.log".
    static QString fileName(const QDate& day);
    // One line without its line break: the local time "yyyy-MM-dd HH:mm:ss.SSS", two spaces,
    // "[" level "]", a tab, "[" tag "] " unless the tag is empty, then the message.
    static QString formatLine(const QDateTime& time, const QString& levelWord, const QString& tag,
                              const QString& message);

private:
    ActivityLogFileWriter();

    DailyLogFile m_file;
    SerialQueue m_queue;
};
