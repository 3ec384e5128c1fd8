#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The text forms shared by the daily log files. All use the local time zone and Latin digits,
// whatever the user's locale.
namespace LogLineFormat {

// "yyyy-MM-dd HH:mm:ss.SSS" of `time` in local time.
QString timestamp(const QDateTime& time);

// "yyyy-MM-dd" of `time` in local time: the day whose file a line goes to.
QString day(const QDateTime& time);

// "[tag]" followed by `separator`, or nothing for an empty tag.
QString tagPrefix(const QString& tag, const QString& separator);

// The middle part of a log file name "<prefix><middle>.log", or nothing when `name` does not
// have that form.
std::optional<QString> dayOfFileName(const QString& name, const QString& prefix);

} // namespace LogLineFormat
