#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// The open day file of one log writer: lines of the same day go to the open file; the first line
// of another day closes it, prunes the folder and opens (or continues) that day's file. Failures
// drop the line and leave the file closed, so the next line tries again. Not thread-safe: each
// writer touches its own instance only on its serial queue.
class DailyLogFile {
public:
    using FileNameForDay = std::function<QString(const QString& day)>;
    // Removes the writer's old files from the folder when a day's file is (re)opened.
    using Pruner = std::function<void(const QString& folder, const QString& day)>;

    DailyLogFile(FileNameForDay fileName, Pruner prune);

    // Appends `bytes` to the file of `day` ("yyyy-MM-dd") inside `folder`; an empty `folder`
    // means there is no log folder and the bytes are dropped. Another day or another folder than
    // the open file's closes it and opens the right one.
    void write(const QByteArray& bytes, const QString& day, const QString& folder);

    const QString& currentDay() const { return m_currentDay; }

private:
    FileNameForDay m_fileName;
    Pruner m_prune;
    QFile m_handle;
    QString m_currentDay;
    QString m_folder;
};
