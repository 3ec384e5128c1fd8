#pragma once

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class FileTransferProgress;

// Publishes the finished items of a batch into its progress at most once per interval, plus a
// final flush, so a batch of many quick items does not re-render the progress per item.
// Main thread only; one per batch.
class ThrottledAdvance {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ThrottledAdvance(FileTransferProgress* progress,
                              std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                              Clock clock = &std::chrono::steady_clock::now);

    // Counts one finished item named `name`; publishes when the interval has passed since the
    // last publication.
    void advance(const QString& name);
    // Publishes what is pending: the last name, as the list shows names, and the pending count
    // as one change of `completed`. Nothing when no item is pending.
    void flush();

private:
    QPointer<FileTransferProgress> m_progress;
    std::chrono::milliseconds m_interval;
    Clock m_clock;
    qint64 m_pending = 0;
    QString m_lastName;
    std::chrono::steady_clock::time_point m_lastFlush;
};
