#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

// The value forms shared by every JSON record of the app, so that all files agree:
// - a date is a number of seconds since 2001-01-01 00:00:00 UTC with a fraction (theme-bundle
//   manifests alone use ISO 8601 text in UTC with whole seconds);
// - a UUID is its 36-character upper-case text; reading accepts either case;
// - bytes are standard, padded Base64 text.
// Pure functions; any thread.
namespace JsonCoding {

// 2001-01-01 00:00:00 UTC.
QDateTime referenceDate();

// Seconds since the reference date; QDateTime keeps milliseconds, so that is the precision kept.
// Throws JsonEncodingError for an invalid date (naming `path`).
double secondsSinceReferenceDate(const QDateTime& date, const QString& path = {});
// Nothing for a non-finite or out-of-range number.
std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds);

// "2026-03-01T09:30:00Z": UTC, whole seconds.
QString isoDateText(const QDateTime& date);
// Reads an internet date-time with whole seconds and "Z" or a numeric offset; nothing for any
// other form (fractional seconds included).
std::optional<QDateTime> dateFromIsoText(const QString& text);

// "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
QString uuidText(const QUuid& uuid);
// Exactly 8-4-4-4-12 hexadecimal digits with hyphens, either case; nothing otherwise (braces,
// missing hyphens and other lengths included).
std::optional<QUuid> uuidFromText(const QString& text);

QString base64Text(const QByteArray& data);
// Standard alphabet, padded to a multiple of four; nothing for anything else.
std::optional<QByteArray> dataFromBase64Text(const QString& text);

} // namespace JsonCoding
