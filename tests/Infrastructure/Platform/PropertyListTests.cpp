#include "Infrastructure/Platform/PropertyList.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// ["Red\n6", "Work"] and "Note" as another writer stores them.
const QByteArray foreignTags = QByteArray::fromHex(
    "62706c6973743030a20102555265640a3654576f726b080b1100000000000001010000000000000003000000000000"
    "00000000000000000016");
const QByteArray foreignString = QByteArray::fromHex(
    "62706c6973743030544e6f746508000000000000010100000000000000010000000000000000000000000000000d");

// A binary list of `depth` arrays, each holding the next (two-byte object references).
QByteArray nestedArrays(int depth)
{
    QByteArray bytes("bplist00");
    QList<int> offsets;
    for (int i = 0; i < depth; ++i) {
        offsets.append(int(bytes.size()));
        if (i + 1 < depth) {
            bytes.append(char(0xA1));
            bytes.append(char((i + 1) >> 8));
            bytes.append(char((i + 1) & 0xFF));
        } else {
            bytes.append(char(0xA0));
        }
    }
    const int tableOffset = int(bytes.size());
    for (int offset : offsets) {
        bytes.append(char(offset >> 8));
        bytes.append(char(offset & 0xFF));
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 2; // offset size
    trailer[7] = 2; // reference size
    for (int i = 0; i < 4; ++i) {
        trailer[15 - i] = char((depth >> (8 * i)) & 0xFF);
        trailer[31 - i] = char((tableOffset >> (8 * i)) & 0xFF);
    }
    return bytes + trailer;
}

} // namespace

TEST(PropertyList, ReadsForeignBinaryAndXml)
{
    EXPECT_EQ(PropertyList::decodeStringArray(foreignTags),
              (QStringList{QStringLiteral("Red\n6"), QStringLiteral("Work")}));
    EXPECT_EQ(PropertyList::decodeString(foreignString), QStringLiteral("Note"));

    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><string>Gr&#252;n
2</string><string>a &amp; b</string></array></plist>)";
    EXPECT_EQ(PropertyList::decodeStringArray(xml),
              (QStringList{QStringLiteral("Gr\u00fcn\n2"), QStringLiteral("a & b")}));
}

TEST(PropertyList, TypedDecodingRefusesOtherRoots)
{
    const auto encode = [](const QVariant& v) { return PropertyList::encodeBinary(v).value(); };
    EXPECT_EQ(PropertyList::decodeStringArray(encode(QVariantList{})), QStringList{});
    EXPECT_EQ(PropertyList::decodeStringArray(encode(QVariantList{QStringLiteral("a"), 3})),
              std::nullopt);
    EXPECT_EQ(PropertyList::decodeStringArray(encode(QVariantMap{{"a", QStringLiteral("b")}})),
              std::nullopt);
    EXPECT_EQ(PropertyList::decodeStringArray(encode(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(PropertyList::decodeString(foreignTags), std::nullopt);
    EXPECT_EQ(PropertyList::decodeString(encode(QString())), QString());
}

TEST(PropertyList, BinaryRoundTrip)
{
    const QVariantMap value{
        {"texts", QStringList{QStringLiteral("Red\n6"), QStringLiteral("\u65e5\u672c"), QString()}},
        {"number", qint64(-42)},
        {"big", qint64(1) << 40},
        {"real", 2.5},
        {"flag", true},
        {"data", QByteArray("\x00\x01\xff", 3)},
        {"date", QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc())},
        // Milliseconds that libplist hands back a hair short, and a fraction before its epoch.
        {"milliseconds", QDateTime::fromString("2020-01-02T03:04:04.010Z", Qt::ISODateWithMs)},
        {"before 2001", QDateTime::fromString("1990-06-01T12:00:00.250Z", Qt::ISODateWithMs)},
        {"nested", QVariantList{QVariantMap{}, QVariantList{}}},
    };
    const std::optional<QByteArray> bytes = PropertyList::encodeBinary(value);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    const std::optional<QVariant> decoded = PropertyList::decode(*bytes);
    ASSERT_TRUE(decoded);
    QVariantMap expected = value;
    QVariantList texts;
    for (const QString& text : value["texts"].toStringList())
        texts.append(text);
    expected["texts"] = texts;
    EXPECT_EQ(decoded->toMap(), expected);

    const QStringList tags{QStringLiteral("Rot\n6"), QStringLiteral("Plans")};
    EXPECT_EQ(PropertyList::decodeStringArray(PropertyList::encodeBinary(tags).value()), tags);
}

TEST(PropertyList, EncodingRefusesWhatItCannotStore)
{
    EXPECT_EQ(PropertyList::encodeBinary(QVariant(QStringLiteral("a\u0000b"))), std::nullopt);
    EXPECT_EQ(PropertyList::encodeBinary(QStringList{QStringLiteral("x\u0000")}), std::nullopt);
    EXPECT_EQ(PropertyList::encodeBinary(QVariant(QUrl(QStringLiteral("file:///x")))),
              std::nullopt);
    EXPECT_EQ(PropertyList::encodeBinary(QVariant()), std::nullopt);
}

TEST(PropertyList, HostileBytesDecodeToNothingWithoutCrashing)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("bplist00"),
        QByteArray("bplist00") + QByteArray(32, '\xff'),
        foreignTags.left(foreignTags.size() - 1),
        QByteArray(40, '\0'),
        QByteArray("<plist><array><string>unterminated"),
        QByteArray("<plist><array><string>a</array></plist>"),
        QByteArray("not a property list"),
        QByteArray(PropertyList::maximumInputSize + 1, ' '),
        QByteArray("<plist>") + QByteArray("<array>").repeated(100000) + QByteArray("</plist>"),
        nestedArrays(10000),
        // A dictionary whose key holds a NUL byte, on which libplist aborts.
        QByteArray::fromHex("62706c6973743030d20102030a51e15162a6040506070809100113ffffffffffffff"
                            "5164080c000000000000094200013341c1deca92800000c10b0c5163516408002300"
                            "000000002c2d30393c3e0000000000000101000000000000000d0000000000000000"
                            "0000000000000040"),
        // An offset table the trailer places at the very end of the number range.
        QByteArray::fromBase64(
            "YnBsaXN0MDCjAQIDVFdvcmtVUmVkCjZbSW1wb3J0YW50CjEIDBEfAAAAAAAAAQEAAAAAAAAA"
            "BAAAAAAAAAAAf/////////8="),
    };
    for (const QByteArray& bytes : cases) {
        EXPECT_EQ(PropertyList::decode(bytes), std::nullopt) << bytes.left(40).toHex().constData();
        EXPECT_EQ(PropertyList::decodeStringArray(bytes), std::nullopt);
    }
    // Shallow nesting within the limit still decodes.
    EXPECT_TRUE(PropertyList::decode(nestedArrays(20)));

    // Damaged copies of real lists: whatever they decode to, decoding must return.
    QRandomGenerator random(20240601);
    const QByteArray seeds[] = {
        foreignTags,
        PropertyList::encodeBinary(QVariantMap{{"k", QVariantList{1, "two", 3.0}}}).value()};
    for (const QByteArray& seed : seeds) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = seed;
            const int flips = 1 + int(random.bounded(4));
            for (int i = 0; i < flips; ++i)
                bytes[qsizetype(random.bounded(int(bytes.size())))] = char(random.bounded(256));
            if (round % 5 == 0)
                bytes.truncate(qsizetype(random.bounded(int(bytes.size()))));
            (void)PropertyList::decode(bytes);
            (void)PropertyList::decodeStringArray(bytes);
        }
    }
}
