/*
 * Checks how tag names map to colour numbers and colours, in English and in a replaceable list of
 * localized names. That list is process-wide state, so a test that sets or loads it holds a guard
 * that empties it again on scope exit. A lookup accepts either language without regard to case,
 * and a name for a number comes from the localized list first, then from the English one. File
 * tags build on names alone: the name decides colour, equality and hash.
 */
#include "Domain/Models/FileTag.h"
#include "Domain/Models/StandardTag.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide names whatever a test leaves behind.
struct LocalizedNamesGuard {
    // Running in the destructor means the reset also happens when a failed ASSERT returns from the
    // test early.
    ~LocalizedNamesGuard() { StandardTag::setLocalizedNames({}); }
};

} // namespace

TEST(StandardTag, ColourIndexOfEnglishAndLocalizedNames)
{
    LocalizedNamesGuard guard;
    struct Case {
        const char* name;
        std::optional<int> index;
    };
    // Numbers run from 1 to 7. Case is ignored but spelling is not: "ORANGE" gives 7, while "Grey"
    // and the empty name give no index.
    const Case englishOnly[] = {
        {"Gray", 1}, {"Green", 2}, {"Purple", 3}, {"Blue", 4}, {"Yellow", 5},
        {"Red", 6},  {"Orange", 7}, {"red", 6}, {"ORANGE", 7}, {"Grey", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : englishOnly)
        EXPECT_EQ(StandardTag::colorIndex(QString::fromUtf8(c.name)), c.index) << c.name;

    // A list whose "no colour" label is "Blue" and that carries an eighth entry.
    StandardTag::setLocalizedNames({QStringLiteral("Blue"), QStringLiteral("Grau"),
                                    QStringLiteral("Gr\u00fcn"), QStringLiteral("Lila"),
                                    QStringLiteral("Blau"), QStringLiteral("Gelb"),
                                    QStringLiteral("Rot"), QStringLiteral("Orange"),
                                    QStringLiteral("Extra")});
    // Positions in the localized list are the colour numbers, so "Rot" at position 6 gives 6.
    // "Blue" sits at position 0, which is no colour, so the English list decides and gives 4.
    // "Extra" is at position 8, beyond the last colour, and gives nothing. The final row needs
    // case folding that covers letters outside ASCII.
    const Case localized[] = {
        {"Rot", 6},
        {"Gr\u00fcn", 2},
        {"Gru\u0308n", 2}, // canonically equivalent decomposed form
        {"Red", 6},        // English names still count
        {"Blue", 4},       // matching the no-colour label falls back to English
        {"Extra", std::nullopt},
        {"rot", 6},        // as other programs write it
        {"gr\u00dcn", 2},
    };
    for (const Case& c : localized)
        EXPECT_EQ(StandardTag::colorIndex(QString::fromUtf8(c.name)), c.index) << c.name;
}

TEST(StandardTag, LocalizedNameFallsBackToEnglish)
{
    LocalizedNamesGuard guard;
    EXPECT_EQ(StandardTag::localizedName(6), QStringLiteral("Red"));
    // Numbers outside 1 to 7 yield an empty string instead of an error.
    EXPECT_EQ(StandardTag::localizedName(0), QString());
    EXPECT_EQ(StandardTag::localizedName(8), QString());
    // A list may be short or have gaps. This one ends at position 3 and has nothing at position 2,
    // so both cases below must take the English name.
    StandardTag::setLocalizedNames({QStringLiteral("Keine"), QStringLiteral("Grau"),
                                    QString(), QStringLiteral("Lila")});
    EXPECT_EQ(StandardTag::localizedName(1), QStringLiteral("Grau"));
    EXPECT_EQ(StandardTag::localizedName(2), QStringLiteral("Green")); // empty entry
    EXPECT_EQ(StandardTag::localizedName(6), QStringLiteral("Red"));   // past the list
}

TEST(StandardTag, LoadingWithoutTranslationsUsesEnglishNotKeys)
{
    LocalizedNamesGuard guard;
    StandardTag::loadLocalizedNames();
    const QStringList names = StandardTag::localizedNames();
    // Eight entries are the no-colour label at position 0 plus the seven colours; the comparison
    // that follows leaves position 0 out.
    ASSERT_EQ(names.size(), 8);
    EXPECT_EQ(names.mid(1), (QStringList{"Gray", "Green", "Purple", "Blue", "Yellow", "Red",
                                         "Orange"}));
    EXPECT_EQ(StandardTag::colorIndex(QStringLiteral("Purple")), 3);
}

TEST(FileTag, ColourByStandardNameInAnyCase)
{
    struct Case {
        const char* name;
        TagColor color;
    };
    // A name that is no standard colour, such as "Work" or the spelling "Grey", gets the secondary
    // colour, so every tag has some colour.
    const Case cases[] = {
        {"Red", TagColor::red},     {"Orange", TagColor::orange}, {"Yellow", TagColor::yellow},
        {"Green", TagColor::green}, {"Blue", TagColor::blue},     {"Purple", TagColor::purple},
        {"Gray", TagColor::gray},   {"red", TagColor::red},       {"Grey", TagColor::secondary},
        {"BLUE", TagColor::blue},
        {"Work", TagColor::secondary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTag{QString::fromUtf8(c.name)}.color(), c.color) << c.name;

    QStringList order;
    for (const FileTag& tag : FileTag::standardColors())
        order.append(tag.name);
    // This order is separate from the colour numbers: Red comes first here but is number 6, and
    // Gray comes last but is number 1.
    EXPECT_EQ(order, (QStringList{"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray"}));
    EXPECT_EQ(FileTag{QStringLiteral("Red")}, FileTag{QStringLiteral("Red")});
    // The tag's hash must equal that of its bare name, which keeps it consistent with equality by
    // name.
    EXPECT_EQ(qHash(FileTag{QStringLiteral("A")}), qHash(QStringLiteral("A")));
}
