/*
 * Builds the text pieces of log lines and file names, and takes such names apart again.
 */
#include "Infrastructure/Logging/LogLineFormat.h"

namespace LogLineFormat {

QString timestamp(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString day(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString tagPrefix(const QString& tag, const QString& separator)
{
    if (tag.isEmpty())
        return {};
    return u'[' + tag + u']' + separator;
}

std::optional<QString> dayOfFileName(const QString& name, const QString& prefix)
{
    static const QString suffix = QStringLiteral(".log");
    // The size test rejects names where prefix and suffix would overlap and leave a negative
    // length.
    if (!name.startsWith(prefix) || !name.endsWith(suffix)
        || name.size() < prefix.size() + suffix.size())
        return std::nullopt;
    // For "diagnostic-2024-05-01.log" this takes 25 - 11 - 4 = 10 characters.
    return name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
}

} // namespace LogLineFormat
