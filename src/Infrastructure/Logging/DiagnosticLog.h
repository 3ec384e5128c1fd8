#pragma once

#include "Infrastructure/Logging/DailyLogFile.h"
#include "Infrastructure/Platform/SerialQueue.h"

#include <QDateTime>
#include <QString>

// Writes errors and notices to the day's file "diagnostic-yyyy-MM-dd.log" in the log folder.
// `append` only stamps the time and queues; formatting, opening, pruning and writing run in call
// order on the serial queue "co.quenby.Tessaplume.diagnosticlog", so no caller waits for the
// disk. The day's file stays open for all its lines. Failures drop the line silently. Any thread.
class DiagnosticLog {
public:
    static DiagnosticLog& shared();

    // Queues one line stamped with the time of the call (or `time`); its day comes from the same
    // moment, so a line taken just before midnight goes to that day's file. O(1) for the caller.
    void append(const QString& level, const QString& tag, const QString& message);
    void append(const QDateTime& time, const QString& level, const QString& tag,
                const QString& message);

    // Blocks until the lines queued so far are written. Tests and shutdown only.
    void drain();

    // "diagnostic-2024-05-01.log" for the day text "2024-05-01".
    static QString fileName(const QString& day);
    // The line without its line feed: timestamp, two spaces, "[level]", two spaces, "[tag]" and
    // two spaces unless the tag is empty, then the message unchanged (line feeds included).
    static QString formatLine(const QDateTime& time, const QString& level, const QString& tag,
                              const QString& message);
    // Deletes the diagnostic files whose day text sorts before the day seven days before `now`;
    // other items stay. Textual comparison, like the file names themselves.
    static void pruneOldLogs(const QString& folder, const QDateTime& now);

private:
    DiagnosticLog();

    DailyLogFile m_file;
    SerialQueue m_queue;
};
