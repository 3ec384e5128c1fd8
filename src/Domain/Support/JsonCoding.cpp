/*
 * Converts dates, UUIDs and bytes to and from the number or text that a JSON record holds. The
 * text readers check the form themselves before Qt converts it, and answer a fault with nothing
 * instead of throwing; JsonNode turns that into a decoding error with a path. Numeric dates pass
 * through whole milliseconds since the Unix epoch both ways, shifted by one constant.
 */
#include "Domain/Support/JsonCoding.h"

#include "Domain/Support/JsonEncodingError.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace JsonCoding {

namespace {

// 11323 days of 86400 seconds after the Unix epoch, in milliseconds.
constexpr qint64 referenceDateMSecsSinceEpoch = 978307200000LL;

// Dates QDateTime can hold comfortably: about ±292 million years is its limit, far beyond any
// real file; refusing earlier keeps the milliseconds arithmetic free of overflow.
constexpr double maximumSeconds = 1.0e14;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QDateTime referenceDate()
{
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecsSinceEpoch, QTimeZone::utc());
}

double secondsSinceReferenceDate(const QDateTime& date, const QString& path)
{
    if (!date.isValid())
        throw JsonEncodingError(path, QStringLiteral("invalid date"));
    // The subtraction is done on integers, so only the division can round: 1500 ms after the
    // reference date gives 1.5, and earlier dates give negative numbers.
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMSecsSinceEpoch) / 1000.0;
}

std::optional<QDateTime> dateFromSecondsSinceReferenceDate(double seconds)
{
    // At most 1e14 seconds make 1e17 milliseconds, well within the 9.2e18 of a qint64. NaN needs
    // the finite test, since it compares false with the limit.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maximumSeconds)
        return std::nullopt;
    // Rounding to the nearest brings back the millisecond that was written even when the product
    // lands just below it; a cast would lose one.
    const qint64 msecs = std::llround(seconds * 1000.0);
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecsSinceEpoch + msecs, QTimeZone::utc());
}

QString isoDateText(const QDateTime& date)
{
    // The quoted Z is plain text, so the conversion to UTC is what makes it true. Milliseconds are
    // cut off, not rounded.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> dateFromIsoText(const QString& text)
{
    // Groups 1 to 6 are date and time; then either 7 is "Z", or 8 to 10 are sign, hours and
    // minutes of the offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(),
                    match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt());
    // The pattern only counts digits, so a day such as 2026-02-30 or an hour 25 is refused here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (match.captured(7).isEmpty()) {
        const int hours = match.captured(9).toInt();
        const int minutes = match.captured(10).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        // "+02:30" gives 9000 seconds, so 09:30 there becomes 07:00 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60;
        if (match.captured(8) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime local(day, time, QTimeZone(offsetSeconds));
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPosition ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString reports failure with the null UUID, so that result counts only when the text
    // spells it out.
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

QString base64Text(const QByteArray& data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> dataFromBase64Text(const QString& text)
{
    // Padding must be written: "YWI=" reads as "ab", "YWI" is refused.
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (const QChar c : text) {
        // Checked before toLatin1, which would replace other characters. Where "=" may stand is
        // left to the decoder.
        const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
                             || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' || c == u'=';
        if (!allowed)
            return std::nullopt;
    }
    const auto result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace JsonCoding
