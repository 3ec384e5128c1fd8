#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(DataSizeText, OneDecimalUnitSystemWithCountedBytes)
{
    const auto scratch = TestSupport::makeScratchDir();
    TestSupport::writeFile(scratch->filePath("en.json"),
                           R"({"filelist.size.bytes %lld": "%lld byte|%lld bytes"})");
    ASSERT_TRUE(L10n::loadTable(scratch->filePath("en.json")));
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        qint64 bytes;
        const char* expected;
    };
    for (const Case& c : {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{999, "999 bytes"},
                          Case{1000, "1 kB"}, Case{12'400, "12 kB"}, Case{1'000'000, "1 MB"},
                          Case{1'250'000, "1.3 MB"}, Case{1'234'567'890, "1.23 GB"},
                          Case{2'000'000'000, "2 GB"}})
        EXPECT_EQ(DataSizeText::format(c.bytes), QString::fromUtf8(c.expected)) << c.bytes;
    QLocale::setDefault(previous);
}
