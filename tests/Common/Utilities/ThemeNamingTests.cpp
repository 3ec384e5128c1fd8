#include "Common/Utilities/ThemeNaming.h"

#include <gtest/gtest.h>

namespace {

TEST(ThemeNaming, SafeNamesAreSinglePlainComponents)
{
    struct Row {
        QString name;
        bool safe;
    };
    const QList<Row> rows{{"Ocean", true},
                          {"Ocean (2)", true},
                          {QString::fromUtf8("Été à Paris"), true},
                          {"", false},
                          {".", false},
                          {"..", false},
                          {".hidden", false},
                          {"a/b", false},
                          {QStringLiteral("tab\there"), false},
                          {QStringLiteral("line\nbreak"), false},
                          {QString(200, 'a'), true},
                          {QString(201, 'a'), false},
                          {QString(101, QChar(0x00E9)), false}};
    for (const Row& row : rows)
        EXPECT_EQ(ThemeNaming::isSafeName(row.name), row.safe) << row.name.toStdString();
}

TEST(ThemeNaming, ImportedNamesAreMadeSafe)
{
    struct Row {
        QString raw;
        QString expected;
    };
    const QList<Row> rows{
        {"  Ocean ", "Ocean"},
        {"  ../My:Theme  ", "-My-Theme"},
        {"...", "Default"},
        {"   ", "Default"},
        {"-- !! --", "Default"},
        {QStringLiteral("Bell\u0007Name"), "BellName"},
        {". . .x", "x"},
        {QString(250, 'b'), QString(200, 'b')},
        {QString(150, QChar(0x00E9)), QString(100, QChar(0x00E9))},
    };
    for (const Row& row : rows) {
        const QString name = ThemeNaming::importBaseName(row.raw, "Default");
        EXPECT_EQ(name, row.expected) << row.raw.toStdString();
        EXPECT_TRUE(ThemeNaming::isSafeName(name)) << name.toStdString();
    }
    // A character is never split.
    const QString emoji = QString(70, QChar(0x00E9)) + QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀");
    const QString cut = ThemeNaming::truncatedToBytes(emoji, 200);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

} // namespace
