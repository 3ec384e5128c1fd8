#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>

// The short, live log of one remote tab: connecting, server replies, transfers, warnings and
// errors. Keeps the newest 200 entries for the activity pane and mirrors every entry, as one line,
// into the day's "transfer-" log file through the process-wide file sink.
//
// Main thread only: clients hand their server messages to the main thread before appending.
class RemoteActivityLog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<RemoteActivityLog::Entry> entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(QString tag READ tag CONSTANT)

public:
    enum class Level { info, success, warning, error, transfer };
    Q_ENUM(Level)

    struct Entry {
        QUuid id;
        QDateTime timestamp;
        Level level = Level::info;
        QString message;

        bool operator==(const Entry&) const = default;
    };

    // Receives every appended entry's line: the entry's time, the level's file word, the log's tag
    // and the message. Called on the main thread; it must not block (the file writer queues the
    // write on its own worker).
    using FileSink = std::function<void(const QDateTime& time, const QString& levelWord,
                                        const QString& tag, const QString& message)>;

    static constexpr qsizetype maxEntries = 200;

    // An empty log whose mirrored lines carry `tag` (the remote browser passes the connection's
    // name).
    explicit RemoteActivityLog(const QString& tag, QObject* parent = nullptr);

    // The kept entries, oldest first.
    const QList<Entry>& entries() const { return m_entries; }
    const QString& tag() const { return m_tag; }

    // Appends an entry stamped now with a new id, drops the oldest entries beyond 200 and hands
    // the line to the file sink without waiting for the write. Every append reaches the file, also
    // entries later dropped here. Emits `entriesChanged` once for the append and once more when
    // entries were dropped. Amortised O(1) apart from the trim, which moves the kept entries.
    void append(const QString& message, Level level);

    // Installs the sink every log mirrors its lines to; the application shell installs the day-file
    // writer at start-up. Without a sink, entries are kept in memory only. Any thread.
    static void setFileSink(FileSink sink);

signals:
    void entriesChanged();

private:
    QString m_tag;
    QList<Entry> m_entries;
};

// The word written for `level` into the transfer log file: "INFO", "OK", "WARN", "ERROR", "XFR".
QString fileWord(RemoteActivityLog::Level level);
