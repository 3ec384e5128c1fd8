/*
 * Checks the small conversions between what the convert sheet shows or accepts as text and the
 * values used for converting. They are free functions without state, so each case stands alone.
 */
#include "Features/ImageConversion/ViewModels/ImageConvertSheetRules.h"

#include <gtest/gtest.h>

using namespace ImageConvertSheetRules;

TEST(ImageConvertSheetRules, QualityShowsAsAWholePercentAndTypedPercentsAreClamped)
{
    EXPECT_EQ(qualityPercent(0.8), 80);
    EXPECT_EQ(qualityPercent(0.805), 81);
    // 12.5 percent becomes 13, so halves round up and not to the nearest even number.
    EXPECT_EQ(qualityPercent(0.125), 13);
    // Percents are clamped to 10 through 100 before the division, so 5 and -20 both give 0.1.
    const struct {
        qint64 typed;
        double quality;
    } typed[] = {{0, 0.1}, {5, 0.1}, {-20, 0.1}, {10, 0.1}, {45, 0.45}, {100, 1.0}, {150, 1.0}};
    for (const auto& c : typed)
        EXPECT_DOUBLE_EQ(qualityFromPercent(c.typed), c.quality) << c.typed;
}

TEST(ImageConvertSheetRules, OnlyAPositiveWholeNumberLimitsTheSize)
{
    // Spaces and tabs around the number and a leading plus are accepted, but a newline is not. The
    // last value does not fit into 64 bits and counts as no limit, not as a huge one.
    const struct {
        const char* text;
        std::optional<qint64> expected;
    } cases[] = {
        {"300", 300},    {"+300", 300},      {"  300\t", 300},
        {"\t300 ", 300}, {"100000", 100000}, {"300px", {}},
        {"3e2", {}},     {"3 00", {}},       {"0", {}},
        {"-20", {}},     {"", {}},           {"   ", {}},
        {"+", {}},       {"300\n", {}},      {"99999999999999999999", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maxDimension(true, QString::fromUtf8(c.text)), c.expected) << c.text;
    // With the limit switched off, even a valid number is ignored.
    EXPECT_EQ(maxDimension(false, "300"), std::nullopt);
}

TEST(ImageConvertSheetRules, ThePercentageIsTakenAgainstTheSourceSize)
{
    ImageSourceInfo info;
    info.byteSize = 1000000;
    EXPECT_EQ(percentString(450000, info), "45%");
    EXPECT_EQ(percentString(2500000, info), "250%");
    info.byteSize = 1000;
    // 125 of 1000 is 12.5 percent, shown as 13%. A source size of 0 gives a dash, as there is
    // nothing to divide by.
    EXPECT_EQ(percentString(125, info), "13%");
    info.byteSize = 0;
    EXPECT_EQ(percentString(125, info), "—");
    EXPECT_EQ(percentString(125, std::nullopt), "—");
}

TEST(ImageConvertSheetRules, KindFallsBackToTheUpperCasedExtension)
{
    ImageSourceInfo info;
    info.url = QUrl::fromLocalFile("/p/pic.webp");
    EXPECT_EQ(kindText(info), "WEBP");
    // A known type wins over the extension. Its description may vary by system, so the test only
    // asks for some other text.
    info.utType = QStringLiteral("image/png");
    EXPECT_NE(kindText(info), "WEBP");
    EXPECT_FALSE(kindText(info).isEmpty());
    info = {};
    info.url = QUrl::fromLocalFile("/p/pic");
    EXPECT_EQ(kindText(info), "");
}
