#include "Domain/Models/TabRecord.h"
#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Domain/Support/JsonEncodingError.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Case = JsonDecodingError::Case;

// A valid tab object with one member replaced (or removed when `value` is empty text).
QByteArray tabJson(const char* member, const char* value)
{
    QMap<QByteArray, QByteArray> members{
        {"urlPath", "\"\\/Volumes\\/Data\""},
        {"viewModeRaw", "\"list\""},
        {"iconSize", "64"},
        {"isActive", "true"},
        {"index", "2"},
    };
    if (*value)
        members[member] = value;
    else
        members.remove(member);
    QByteArray json = "{";
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (json.size() > 1)
            json += ',';
        json += '"' + it.key() + "\":" + it.value();
    }
    return json + '}';
}

TabRecord decodeTab(const QByteArray& json)
{
    return TabRecord::decode(JsonNode::parse(json));
}

} // namespace

TEST(JsonCoding, StrictDecodingRejectsEveryFaultWithItsPath)
{
    struct Row {
        const char* member;
        const char* value; // "" removes the member
        Case expected;
    };
    const Row rows[] = {
        {"urlPath", "", Case::missingMember},
        {"isActive", "", Case::missingMember},
        {"urlPath", "null", Case::nullValue},
        {"index", "null", Case::nullValue},
        {"urlPath", "42", Case::wrongType},
        {"iconSize", "\"64\"", Case::wrongType},
        {"isActive", "1", Case::wrongType},
        {"index", "\"2\"", Case::wrongType},
        {"index", "2.5", Case::invalidValue},
        {"index", "1e300", Case::invalidValue},
        {"remoteConnectionID", "\"not-a-uuid\"", Case::invalidValue},
        {"remoteConnectionID", "\"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}\"", Case::invalidValue},
        {"remoteConnectionID", "\"E621E1F8C36C495A93FC0C247A3E6E5F\"", Case::invalidValue},
        {"remoteConnectionID", "17", Case::wrongType},
        {"bookmarkData", "\"not base64!\"", Case::invalidValue},
        {"bookmarkData", "\"QUJD\\nRA==\"", Case::invalidValue},
    };
    for (const Row& row : rows) {
        try {
            decodeTab(tabJson(row.member, row.value));
            ADD_FAILURE() << row.member << " = " << row.value << " decoded";
        } catch (const JsonDecodingError& error) {
            EXPECT_EQ(error.errorCase(), row.expected) << row.member << " = " << row.value;
            EXPECT_EQ(error.path(), QString::fromLatin1(row.member));
            EXPECT_TRUE(error.description().contains(QString::fromLatin1(row.member)));
        }
    }
}

TEST(JsonCoding, LenientWhereTheFormAllows)
{
    // Lower-case UUIDs, integral numbers written with a fraction, null optionals and unknown
    // members all read.
    const TabRecord lower = decodeTab(
        tabJson("remoteConnectionID", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\""));
    EXPECT_EQ(lower.remoteConnectionID, QUuid("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"));

    EXPECT_EQ(decodeTab(tabJson("index", "3.0")).index, 3);
    EXPECT_EQ(decodeTab(tabJson("index", "-9223372036854775808")).index,
              std::numeric_limits<qint64>::min());
    EXPECT_EQ(decodeTab(tabJson("index", "9223372036854775807")).index,
              std::numeric_limits<qint64>::max());

    const TabRecord nulls = decodeTab(tabJson("bookmarkData", "null"));
    EXPECT_FALSE(nulls.bookmarkData.has_value());
    EXPECT_EQ(nulls.urlPath, QStringLiteral("/Volumes/Data"));

    EXPECT_NO_THROW(decodeTab(tabJson("somethingNew", "{\"x\":[1,2]}")));
}

TEST(JsonCoding, MalformedDocumentsFail)
{
    for (const QByteArray& json : {QByteArray(), QByteArray("{"), QByteArray("{} trailing"),
                                  QByteArray("{\"a\":1,}"), QByteArray("\"text\"")}) {
        try {
            JsonNode::parse(json);
            ADD_FAILURE() << json.constData();
        } catch (const JsonDecodingError& error) {
            EXPECT_EQ(error.errorCase(), Case::malformedDocument) << json.constData();
        }
    }
    // An array where an object belongs is a type fault at the top.
    EXPECT_THROW(decodeTab("[]"), JsonDecodingError);
}

TEST(JsonCoding, ReferenceDatesAreSecondsSince2001WithFraction)
{
    const QDateTime date(QDate(2001, 1, 2), QTime(0, 0, 0, 500), QTimeZone::utc());
    EXPECT_EQ(JsonCoding::secondsSinceReferenceDate(date), 86400.5);
    EXPECT_EQ(JsonCoding::dateFromSecondsSinceReferenceDate(86400.5), date);
    EXPECT_EQ(JsonCoding::dateFromSecondsSinceReferenceDate(-0.25),
              QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 750), QTimeZone::utc()));

    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(JsonCoding::dateFromSecondsSinceReferenceDate(
                  JsonCoding::secondsSinceReferenceDate(now)),
              now);

    EXPECT_FALSE(JsonCoding::dateFromSecondsSinceReferenceDate(
        std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(JsonCoding::dateFromSecondsSinceReferenceDate(1e300));
    EXPECT_THROW(JsonCoding::secondsSinceReferenceDate(QDateTime()), JsonEncodingError);
}

TEST(JsonCoding, IsoDatesTakeWholeSecondsAndAZone)
{
    const QDateTime expected(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    struct Row {
        const char* text;
        bool reads;
    };
    const Row rows[] = {
        {"2026-03-01T09:30:00Z", true},
        {"2026-03-01T10:30:00+01:00", true},
        {"2026-03-01T04:00:00-05:30", true},
        {"2026-03-01T09:30:00.000Z", false},
        {"2026-03-01T09:30:00", false},
        {"2026-03-01 09:30:00Z", false},
        {"2026-02-30T09:30:00Z", false},
        {"2026-03-01T24:30:00Z", false},
        {"", false},
    };
    for (const Row& row : rows) {
        const auto date = JsonCoding::dateFromIsoText(QString::fromLatin1(row.text));
        EXPECT_EQ(date.has_value(), row.reads) << row.text;
        if (date && row.reads) {
            EXPECT_EQ(*date, expected) << row.text;
        }
    }
    // Written in UTC, milliseconds dropped.
    const QDateTime withMillis(QDate(2026, 3, 1), QTime(10, 30, 0, 999),
                               QTimeZone(3600));
    EXPECT_EQ(JsonCoding::isoDateText(withMillis), QStringLiteral("2026-03-01T09:30:00Z"));
}

TEST(JsonCoding, UuidsAreWrittenUpperCase)
{
    const QUuid uuid("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}");
    EXPECT_EQ(JsonCoding::uuidText(uuid), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(JsonCoding::uuidFromText(QStringLiteral("00000000-0000-0000-0000-000000000000")),
              QUuid());
    EXPECT_FALSE(JsonCoding::uuidFromText(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5G")));
}

TEST(JsonWriter, PrettyFormSortsKeysAndEscapesSlashes)
{
    const QJsonObject object{
        {"zeta", 1},
        {"Alpha", QJsonArray{1.5, true, QJsonValue::Null, "a/b"}},
        {"empty", QJsonObject{}},
        {"list", QJsonArray{}},
        {"nested", QJsonObject{{"b", "x\"y\\z\n\t\x01"}, {"a", 64.0}}},
    };
    const QByteArray expected = "{\n"
                                "  \"Alpha\" : [\n"
                                "    1.5,\n"
                                "    true,\n"
                                "    null,\n"
                                "    \"a\\/b\"\n"
                                "  ],\n"
                                "  \"empty\" : {},\n"
                                "  \"list\" : [],\n"
                                "  \"nested\" : {\n"
                                "    \"a\" : 64,\n"
                                "    \"b\" : \"x\\\"y\\\\z\\n\\t\\u0001\"\n"
                                "  },\n"
                                "  \"zeta\" : 1\n"
                                "}";
    EXPECT_EQ(JsonWriter::write(object, JsonWriter::Format::pretty), expected);
    EXPECT_EQ(JsonWriter::write(object, JsonWriter::Format::compact),
              QByteArray("{\"Alpha\":[1.5,true,null,\"a\\/b\"],\"empty\":{},\"list\":[],"
                         "\"nested\":{\"a\":64,\"b\":\"x\\\"y\\\\z\\n\\t\\u0001\"},\"zeta\":1}"));
}

TEST(JsonWriter, NumbersRoundTripExactly)
{
    const double doubles[] = {0.1, 1.0 / 3.0, 0.5, 1e-7, 123456789.123, -2.5e-300, 64.0};
    for (const double value : doubles) {
        const QByteArray text = JsonWriter::write(QJsonArray{value}, JsonWriter::Format::compact);
        EXPECT_EQ(JsonNode::parse(text).elements().at(0).toDouble(), value) << text.constData();
    }
    const qint64 big = 9007199254740993LL; // 2^53 + 1: not a double
    EXPECT_EQ(JsonWriter::write(QJsonArray{big}, JsonWriter::Format::compact),
              QByteArray("[9007199254740993]"));
    EXPECT_EQ(JsonNode::parse("[9007199254740993]").elements().at(0).toInteger(), big);
    EXPECT_EQ(JsonWriter::write(QJsonArray{1e-7}, JsonWriter::Format::compact),
              QByteArray("[1e-07]"));

    EXPECT_THROW(JsonWriter::write(QJsonObject{{"r", std::nan("")}}, JsonWriter::Format::pretty),
                 JsonEncodingError);
}

TEST(JsonWriter, KeepsNonAsciiText)
{
    const QString text = QStringLiteral("Fotos \u00e9t\u00e9 \U0001F600");
    const QByteArray json = JsonWriter::write(QJsonArray{text}, JsonWriter::Format::compact);
    EXPECT_EQ(json, "[\"" + text.toUtf8() + "\"]");
    EXPECT_EQ(JsonNode::parse(json).elements().at(0).toString(), text);
}
