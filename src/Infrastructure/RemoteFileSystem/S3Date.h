#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates of S3 answers: internet date-time text ("2024-05-01T10:00:00.123Z", with or without
// fractional seconds, "Z" or a "+hh:mm" offset). Any thread.
namespace S3Date {

// Absent when the text, trimmed, is not such a date.
std::optional<QDateTime> parse(const QString& text);

} // namespace S3Date
