#include "Domain/Support/Localization.h"
#include "Support/TestSupport.h"

#include <QLocale>
#include <QScopeGuard>

#include <gtest/gtest.h>

TEST(Localization, KeyWithoutTextStandsForItself)
{
    EXPECT_EQ(L10n::text("filelist.menu.copy"), QStringLiteral("filelist.menu.copy"));
}

TEST(Localization, PlaceholdersFillInOrder)
{
    struct Case {
        const char* pattern;
        QStringList arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"Copy %@ to %@", {"a", "b"}, "Copy a to b"},
        {"%lld of %lld", {"3", "7"}, "3 of 7"},
        {"%@ has %ld items, %d new", {"x", "5", "2"}, "x has 5 items, 2 new"},
        {"missing %@ and %@", {"one"}, "missing one and %@"},
        {"no placeholder", {"dropped"}, "no placeholder"},
        {"100% sure %@", {"yes"}, "100% sure yes"},
        {"%@", {"%@"}, "%@"},
        // Two forms: the first number chooses the singular only for exactly one.
        {"%lld item|%lld items", {"1"}, "1 item"},
        {"%lld item|%lld items", {"0"}, "0 items"},
        {"%lld item|%lld items", {"11"}, "11 items"},
        {"Listed %@ (%lld item)|Listed %@ (%lld items)", {"1", "1"}, "Listed 1 (1 item)"},
        {"Listed %@ (%lld item)|Listed %@ (%lld items)", {"1", "2"}, "Listed 1 (2 items)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L10n::fillPlaceholders(QString::fromUtf8(c.pattern), c.arguments),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}

// Counts are grouped as the user's locale groups digits; a system that names no language gets
// the English grouping of the English texts.
TEST(Localization, CountsGroupTheirDigits)
{
    const auto restore = qScopeGuard([before = QLocale()] { QLocale::setDefault(before); });
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(L10n::count(100000), QStringLiteral("100,000"));
    EXPECT_EQ(L10n::count(999), QStringLiteral("999"));
    EXPECT_EQ(L10n::fillPlaceholders(QStringLiteral("%lld item|%lld items"), {L10n::count(1)}),
              QStringLiteral("1 item"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(L10n::count(100000), QStringLiteral("100.000"));
}

TEST(Localization, LoadedTableGivesTextsAndKeepsFallbacks)
{
    auto dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->path() + "/en.json",
                           R"({"common.ok": "OK", "transfer.count": "%lld of %lld files"})");
    TestSupport::writeFile(dir->path() + "/broken.json", "[1, 2]");
    ASSERT_TRUE(L10n::loadTable(dir->path() + "/en.json"));
    EXPECT_FALSE(L10n::loadTable(dir->path() + "/broken.json"));
    EXPECT_FALSE(L10n::loadTable(dir->path() + "/missing.json"));
    EXPECT_EQ(L10n::text("common.ok"), "OK");
    EXPECT_EQ(L10n::format("transfer.count", {"2", "9"}), "2 of 9 files");
    EXPECT_EQ(L10n::text("common.unknown"), "common.unknown");
}

TEST(Localization, TablesOfAFolderAreMerged)
{
    auto dir = TestSupport::makeScratchDir();
    TestSupport::writeFile(dir->path() + "/a.json", R"({"common.ok": "OK"})");
    TestSupport::writeFile(dir->path() + "/b.json", R"({"common.cancel": "Cancel"})");
    ASSERT_TRUE(L10n::loadTables(dir->path()));
    EXPECT_EQ(L10n::text("common.ok"), "OK");
    EXPECT_EQ(L10n::text("common.cancel"), "Cancel");
    TestSupport::writeFile(dir->path() + "/c.json", "not json");
    EXPECT_FALSE(L10n::loadTables(dir->path()));
    EXPECT_EQ(L10n::text("common.cancel"), "Cancel");
}
