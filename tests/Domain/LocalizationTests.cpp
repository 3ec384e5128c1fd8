#include "Domain/Support/Localization.h"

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
    };
    for (const Case& c : cases)
        EXPECT_EQ(L10n::fillPlaceholders(QString::fromUtf8(c.pattern), c.arguments),
                  QString::fromUtf8(c.expected))
            << c.pattern;
}
