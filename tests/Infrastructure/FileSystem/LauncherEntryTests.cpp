#include "Infrastructure/FileSystem/LauncherEntry.h"

#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The translations of one entry, from the most to the least particular.
const QByteArray translated = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Untranslated\n"
                              "Name[sr]=Language\n"
                              "Name[sr@latin]=Language and modifier\n"
                              "Name[sr_RS]=Country\n"
                              "Name[sr_RS@latin]=Country and modifier\n";

QByteArray without(QByteArray contents, const QByteArray& line)
{
    return contents.replace(line + '\n', QByteArray());
}

} // namespace

// The Name in the user's language as the desktop entry rules pick it: country and modifier,
// then country, then modifier, then language, then the untranslated Name; an encoding in the
// locale's name does not count.
TEST(LauncherEntryTest, TheNameFollowsTheLocaleRules)
{
    struct Case {
        QByteArrayList locales;
        QByteArray contents;
        const char* shown;
    };
    const QByteArray noFull = without(translated, "Name[sr_RS@latin]=Country and modifier");
    const QByteArray noCountry = without(noFull, "Name[sr_RS]=Country");
    const QByteArray noModifier = without(noCountry, "Name[sr@latin]=Language and modifier");
    const Case cases[] = {
        {{"sr_RS@latin"}, translated, "Country and modifier"},
        {{"sr_RS@latin"}, noFull, "Country"},
        {{"sr_RS@latin"}, noCountry, "Language and modifier"},
        {{"sr_RS@latin"}, noModifier, "Language"},
        {{"sr_RS.UTF-8"}, translated, "Country"},
        {{"sr_ME"}, translated, "Language"},
        {{"de_DE"}, translated, "Untranslated"},
        // The user's languages in turn, as LANGUAGE lists them.
        {{"de_DE", "sr_RS"}, translated, "Country"},
        {{}, translated, "Untranslated"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.locales.join(':').toStdString());
        const std::optional<LauncherEntry> entry =
            LauncherEntry::parse(test.contents, test.locales);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, QStringLiteral("Untranslated"));
        EXPECT_EQ(entry->displayName, QString::fromUtf8(test.shown));
        ASSERT_TRUE(entry->appearance());
        EXPECT_EQ(entry->appearance()->name, QString::fromUtf8(test.shown));
    }
}

// What a listing shows of an entry: its Name on one line and an icon the views can look up; an
// entry the desktop would not take as one, or one without a Name, keeps its file name.
TEST(LauncherEntryTest, WhatAListingShowsOfAnEntry)
{
    struct Case {
        const char* label;
        QByteArray contents;
        std::optional<LauncherAppearance> shown;
    };
    const Case cases[] = {
        {"a theme icon", "[Desktop Entry]\nName=Calculator\nIcon=accessories-calculator\n",
         LauncherAppearance{"Calculator", "accessories-calculator"}},
        {"a theme icon written with its extension",
         "[Desktop Entry]\nName=Calculator\nIcon=accessories-calculator.png\n",
         LauncherAppearance{"Calculator", "accessories-calculator"}},
        {"a picture file", "[Desktop Entry]\nName=Tool\nIcon=/opt/tool/tool icon.svg\n",
         LauncherAppearance{"Tool", "/opt/tool/tool icon.svg"}},
        {"a relative path names no icon", "[Desktop Entry]\nName=Tool\nIcon=share/tool.png\n",
         LauncherAppearance{"Tool", ""}},
        {"no icon", "[Desktop Entry]\nName=Tool\n", LauncherAppearance{"Tool", ""}},
        {"escapes and blanks around the equals sign",
         "[Desktop Entry]\nName = Two\\sWords\\nand a line \nIcon = tool\n",
         LauncherAppearance{"Two Words and a line", "tool"}},
        {"hidden entries still name themselves", "[Desktop Entry]\nName=Gone\nHidden=true\n",
         LauncherAppearance{"Gone", ""}},
        {"keys of other groups do not count",
         "[Desktop Entry]\nName=Viewer\n[Desktop Action New]\nName=New Window\nIcon=window\n",
         LauncherAppearance{"Viewer", ""}},
        {"no Name", "[Desktop Entry]\nType=Application\nExec=tool\nIcon=tool\n", std::nullopt},
        {"a blank Name", "[Desktop Entry]\nName=  \n", std::nullopt},
        {"no desktop entry group", "Name=Tool\n", std::nullopt},
        {"another group first", "[Settings]\nSize=2\n[Desktop Entry]\nName=Tool\n", std::nullopt},
        {"a line that is no key", "[Desktop Entry]\nName=Tool\nthis is prose\n", std::nullopt},
        {"not text at all", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        const std::optional<LauncherEntry> entry = LauncherEntry::parse(test.contents, {});
        EXPECT_EQ(entry ? entry->appearance() : std::nullopt, test.shown);
    }
}

// Read by the name's bytes, never waiting on a FIFO, and never a file too large for a launcher.
TEST(LauncherEntryTest, ReadsOnlySmallRegularFilesByTheirBytes)
{
    const std::unique_ptr<QTemporaryDir> dir = TestSupport::makeScratchDir();
    const QByteArray folder = ByteNames::bytes(dir->path());
    const QByteArray entry = "[Desktop Entry]\nName=Caf\xC3\xA9\n";
    ASSERT_TRUE(ByteNames::writeRaw(folder + "/caf\xE9.desktop", entry));
    const std::optional<LauncherEntry> read =
        LauncherEntry::read(ByteNames::text(folder + "/caf\xE9.desktop"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, QStringLiteral("Café"));
    // The scratch folder's own removal misses names that are not text.
    ::unlink((folder + "/caf\xE9.desktop").constData());

    ASSERT_EQ(::mkfifo((folder + "/pipe.desktop").constData(), 0644), 0);
    EXPECT_FALSE(LauncherEntry::read(ByteNames::text(folder + "/pipe.desktop")));
    const QByteArray large = entry + "Comment=" + QByteArray(LauncherEntry::sizeLimit, 'x') + '\n';
    ASSERT_TRUE(ByteNames::writeRaw(folder + "/large.desktop", large));
    EXPECT_FALSE(LauncherEntry::read(ByteNames::text(folder + "/large.desktop")));
    EXPECT_FALSE(LauncherEntry::read(ByteNames::text(folder + "/missing.desktop")));
}
