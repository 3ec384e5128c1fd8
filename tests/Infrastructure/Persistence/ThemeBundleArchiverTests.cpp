/*
 * Writes small zip bundles and checks what the archiver makes of them. Most tests build a list of
 * entries, pass it through the read helper, and look at the error case or at the import result:
 * manifest, checked settings and the extracted picture files. The last test goes the other way,
 * from a theme on disk to a bundle and back. Two kinds of trouble are kept apart: a damaged bundle
 * fails as a whole, while a bad picture or setting is left out or corrected and the import still
 * succeeds.
 */
#include "Domain/Models/ThemeSettings.h"
#include "Infrastructure/Persistence/ThemeBundleArchiver.h"
#include "Support/TestSupport.h"
#include "Support/ThemeBundleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Entry = ThemeBundleFixture::Entry;
using Case = ThemeBundleArchiver::ArchiveError::Case;

// These keys serve both settings.images, which holds the stored file name, and imageFiles, which
// holds the path of the extracted file.
const QString toolbarKey = QStringLiteral("toolbarBackgroundImageFilename");
const QString sidebarKey = QStringLiteral("sidebarBackgroundImageFilename");

class ThemeBundleArchiverTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TestSupport::makeScratchDir(); }

    // Reads a bundle of `entries` into a fresh folder; the error case, or nothing on success.
    std::optional<Case> read(const QList<Entry>& entries, ThemeBundleArchiver::ImportResult* out = nullptr,
                             const ThemeBundleArchiver::Limits& limits = {})
    {
        // The counter goes up here, before its second use below, so the first call uses
        // bundle1.tptheme and out1/inner, the next one bundle2.tptheme and out2/inner. No read
        // sees files left by an earlier one.
        const QString bundle = dir->filePath(QStringLiteral("bundle%1.tptheme").arg(++count));
        ThemeBundleFixture::writeZip(bundle, entries);
        // The extra level gives an entry such as ../escaped.txt a place to land inside the scratch
        // folder, where a test can look for it.
        extraction = dir->filePath(QStringLiteral("out%1/inner").arg(count));
        QDir().mkpath(extraction);
        try {
            auto result = ThemeBundleArchiver::readBundleNow(bundle, extraction, limits);
            // The caller's result is assigned only on success; after an error it keeps what it
            // held before.
            if (out)
                *out = result;
            // An empty optional means success, which is why the tests write ASSERT_FALSE around a
            // read that should work.
            return std::nullopt;
        } catch (const ThemeBundleArchiver::ArchiveError& error) {
            // Only ArchiveError becomes a return value. Another exception type leaves the helper
            // and fails the test.
            return error.errorCase();
        }
    }

    // By default QTemporaryDir deletes its folder when destroyed, so it has to outlive the paths
    // built from it.
    std::unique_ptr<QTemporaryDir> dir;
    // Holds the target folder of the latest read, so a test must inspect it before reading again.
    QString extraction;
    int count = 0;
};

TEST_F(ThemeBundleArchiverTest, AGoodBundleGivesCheckedSettingsAndRenamedPictures)
{
    ThemeBundleArchiver::ImportResult result;
    ASSERT_FALSE(read(ThemeBundleFixture::goodBundle(
                          QStringLiteral("Ocean"), {{QStringLiteral("focusColor"), "#0a84ff"}},
                          QStringLiteral("photo.PNG")),
                      &result));
    EXPECT_EQ(result.manifest.themeName, QStringLiteral("Ocean"));
    // Colours come back in upper case: #0a84ff in the bundle is #0A84FF in the settings.
    EXPECT_EQ(result.settings.strings.value(QStringLiteral("focusColor")), QStringLiteral("#0A84FF"));
    // The picture gets a new name in the form the image store uses, and only the extension carries
    // over, in lower case: photo.PNG gives a name ending in .png.
    const QString stored = result.settings.images.value(toolbarKey);
    EXPECT_TRUE(ThemeSettings::isStoreImageName(toolbarKey, stored)) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(QLatin1String(".png")));
    // The bundle has no sidebar picture, yet the lookup must give an empty name and not some other
    // picture.
    EXPECT_EQ(result.settings.images.value(sidebarKey), QString());
    ASSERT_TRUE(result.imageFiles.contains(toolbarKey));
    // The name in the settings and the name on disk must agree, or the setting would point to a
    // file that is not there.
    EXPECT_EQ(QFileInfo(result.imageFiles.value(toolbarKey)).fileName(), stored);
    EXPECT_TRUE(QFileInfo(result.imageFiles.value(toolbarKey)).isFile());
}

TEST_F(ThemeBundleArchiverTest, DamagedOrHostileBundlesAreRefused)
{
    const QByteArray theme = ThemeBundleFixture::themeJson();
    QJsonObject incomplete = ThemeBundleFixture::themeObject();
    // toObject returns a copy, so the shortened object has to be put back into the theme for the
    // removal to count.
    QJsonObject images = incomplete.value(QStringLiteral("images")).toObject();
    images.remove(sidebarKey);
    incomplete.insert(QStringLiteral("images"), images);
    struct Row {
        const char* name;
        QList<Entry> entries;
        std::optional<Case> expected;
    };
    // Each row has one defect. Version 2 is told apart as unsupportedVersion, whereas version 0
    // counts as plain damage like the remaining rows. In the path rows the theme itself is valid;
    // it is refused because ./theme.json, ../theme.json and /theme.json are not taken for
    // theme.json, which leaves the bundle without a theme.
    const QList<Row> rows{
        {"version 0", {{"manifest.json", ThemeBundleFixture::manifestJson("A", 0)}, {"theme.json", theme}},
         Case::invalidBundle},
        {"version 2", {{"manifest.json", ThemeBundleFixture::manifestJson("A", 2)}, {"theme.json", theme}},
         Case::unsupportedVersion},
        {"fractional seconds",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A", 1, "2025-03-01T09:30:00.5Z")},
          {"theme.json", theme}},
         Case::invalidBundle},
        {"no date zone",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A", 1, "2025-03-01 09:30")},
          {"theme.json", theme}},
         Case::invalidBundle},
        {"theme only in a folder",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A")}, {"./theme.json", theme}},
         Case::invalidBundle},
        {"theme only above the folder",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A")}, {"../theme.json", theme}},
         Case::invalidBundle},
        {"theme only at an absolute path",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A")}, {"/theme.json", theme}},
         Case::invalidBundle},
        {"theme as a link",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A")},
          {"theme.json", {}, Entry::Kind::symlink, "/etc/passwd"}},
         Case::invalidBundle},
        {"incomplete settings",
         {{"manifest.json", ThemeBundleFixture::manifestJson("A")},
          {"theme.json", QJsonDocument(incomplete).toJson()}},
         Case::invalidBundle},
        {"not json", {{"manifest.json", "{"}, {"theme.json", theme}}, Case::invalidBundle},
    };
    // Comparing optionals also catches a bundle that was wrongly accepted: the read then gives
    // nullopt, which equals no expected case here.
    for (const Row& row : rows)
        EXPECT_EQ(read(row.entries), row.expected) << row.name;

    // The helper always writes a real zip, so this file is passed to the archiver directly.
    const QString notAZip = dir->filePath(QStringLiteral("plain.tptheme"));
    TestSupport::writeFile(notAZip, "just text");
    EXPECT_THROW(ThemeBundleArchiver::readBundleNow(notAZip, dir->path()),
                 ThemeBundleArchiver::ArchiveError);
}

TEST_F(ThemeBundleArchiverTest, EntriesOutsideTheExactPathsAndLinksAreNeverWritten)
{
    QList<Entry> entries = ThemeBundleFixture::goodBundle(QStringLiteral("A"), {},
                                                          QStringLiteral("shot.png"));
    // The picture's name also arrives as a link; only plain files count.
    entries.prepend(Entry("images/link.png", {}, Entry::Kind::symlink, "/etc/passwd"));
    // None of these entries makes the import fail. They are passed over, and the checks below show
    // that they left nothing on disk.
    entries.append(Entry("../escaped.txt", "x"));
    entries.append(Entry("/tmp/absolute-theme-entry.txt", "x"));
    entries.append(Entry("images/a/b.png", "x"));
    entries.append(Entry("Images/x.png", "x"));
    entries.append(Entry("images/", {}, Entry::Kind::folder));
    ThemeBundleArchiver::ImportResult result;
    ASSERT_FALSE(read(entries, &result));
    // For out1/inner the parent is out1, which is where the ../ entry would have ended up.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(extraction).absolutePath() + "/escaped.txt"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-theme-entry.txt")));
    // The System filter makes the listing include broken links as well, and AllEntries includes
    // folders, so a written link or the folder from images/a/b.png would raise the count above
    // one.
    QStringList written = QDir(extraction + "/images").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(written.size(), 1) << written.join(',').toStdString();
    // value(0) gives an empty string for an empty list, where indexing would go out of range if
    // the size check above had failed.
    EXPECT_TRUE(ThemeSettings::isStoreImageName(toolbarKey, written.value(0)));

    // A theme naming a link entry gets no picture.
    QList<Entry> linked{{"manifest.json", ThemeBundleFixture::manifestJson("A")},
                        {"theme.json", ThemeBundleFixture::themeJson({}, {{toolbarKey, "link.png"}})},
                        {"images/link.png", {}, Entry::Kind::symlink, "/etc/passwd"}};
    // The helper assigns the whole result, so the picture from the first read cannot linger in
    // these checks.
    ASSERT_FALSE(read(linked, &result));
    EXPECT_EQ(result.settings.images.value(toolbarKey), QString());
    EXPECT_TRUE(result.imageFiles.isEmpty());
}

TEST_F(ThemeBundleArchiverTest, PicturesMustBeAllowedAndDecodable)
{
    struct Row {
        const char* name;
        QByteArray data;
        bool accepted;
    };
    // The first two rows hold the same PNG data, so the extension alone decides between them: PNG
    // passes in upper case, tif does not. The third has an accepted extension but data that cannot
    // be decoded.
    const QList<Row> rows{{"photo.PNG", ThemeBundleFixture::png(Qt::red), true},
                          {"photo.tif", ThemeBundleFixture::png(Qt::red), false},
                          {"fake.png", "not a picture at all", false}};
    for (const Row& row : rows) {
        ThemeBundleArchiver::ImportResult result;
        // A refused picture does not fail the bundle. The read succeeds in all three rows, and
        // only the picture's setting and file differ.
        ASSERT_FALSE(read({{"manifest.json", ThemeBundleFixture::manifestJson("A")},
                           {"theme.json", ThemeBundleFixture::themeJson({}, {{toolbarKey, row.name}})},
                           {QStringLiteral("images/") + row.name, row.data}},
                          &result));
        // The setting and the extracted file must appear or be absent together.
        EXPECT_EQ(!result.settings.images.value(toolbarKey).isEmpty(), row.accepted) << row.name;
        EXPECT_EQ(result.imageFiles.contains(toolbarKey), row.accepted) << row.name;
    }
}

TEST_F(ThemeBundleArchiverTest, SettingsOutsideAThemeAreDroppedAndValuesChecked)
{
    // Both keys belong to a theme, but red and sepia are not accepted values for them.
    QJsonObject theme = ThemeBundleFixture::themeObject({{"focusColor", "red"}, {"appearanceMode", "sepia"}});
    QJsonObject strings = theme.value("strings").toObject();
    strings.insert("menuBarVisibility", "shown");
    strings.insert("shortcut.copy", "{}");
    strings.insert("terminalApp", "evil");
    strings.insert("themesSeededBuild", "0");
    // The edited dictionary is a copy and takes effect only once it is inserted back.
    theme.insert("strings", strings);
    QJsonObject doubles = theme.value("doubles").toObject();
    doubles.insert("toolbarBackgroundImageVPosition", 7.5);
    doubles.insert("menuBarBackgroundOpacity", -2);
    theme.insert("doubles", doubles);
    ThemeBundleArchiver::ImportResult result;
    ASSERT_FALSE(read({{"manifest.json", ThemeBundleFixture::manifestJson("A")},
                       {"theme.json", QJsonDocument(theme).toJson()}},
                      &result));
    // The first four keys are no theme settings and the last two have bad values; either way the
    // key is absent from the result, not present with an empty text.
    for (const char* key : {"menuBarVisibility", "shortcut.copy", "terminalApp",
                            "themesSeededBuild", "focusColor", "appearanceMode"})
        EXPECT_FALSE(result.settings.strings.contains(key)) << key;
    // Numbers out of range are moved to the nearest limit instead of being dropped: 7.5 becomes
    // 1.0 and -2 becomes 0.1.
    EXPECT_EQ(result.settings.doubles.value("toolbarBackgroundImageVPosition"), 1.0);
    EXPECT_EQ(result.settings.doubles.value("menuBarBackgroundOpacity"), 0.1);
}

TEST_F(ThemeBundleArchiverTest, EntryLimitIsExactAndCountsEveryFile)
{
    // Taken from the default limits, so the test follows when that number changes.
    const qint64 limit = ThemeBundleArchiver::Limits{}.maxEntryBytes;
    QList<Entry> exact = ThemeBundleFixture::goodBundle(QStringLiteral("A"));
    // The import has no use for padding.txt, but its size is still checked: exactly the limit
    // passes, one byte more refuses the whole bundle.
    exact.append(Entry("padding.txt", QByteArray(limit, 'a')));
    EXPECT_EQ(read(exact), std::nullopt);
    QList<Entry> over = ThemeBundleFixture::goodBundle(QStringLiteral("A"));
    over.append(Entry("padding.txt", QByteArray(limit + 1, 'a')));
    EXPECT_EQ(read(over), Case::invalidBundle);

    ThemeBundleArchiver::Limits few;
    few.maxEntries = 3;
    QList<Entry> many = ThemeBundleFixture::goodBundle(QStringLiteral("A"));
    // The three extra files alone use up the limit of three, so the bundle's own manifest and
    // theme take it over.
    for (int i = 0; i < 3; ++i)
        many.append(Entry(QStringLiteral("extra%1.txt").arg(i), "x"));
    EXPECT_EQ(read(many, nullptr, few), Case::invalidBundle);
    ThemeBundleArchiver::Limits small;
    // No single entry has to be large here: the limit applies to the sum, and manifest and theme
    // together exceed 100 bytes.
    small.maxTotalBytes = 100;
    EXPECT_EQ(read(ThemeBundleFixture::goodBundle(QStringLiteral("A")), nullptr, small),
              Case::invalidBundle);
}

TEST_F(ThemeBundleArchiverTest, WrittenBundleReadsBackAndReplacesTheTargetWhole)
{
    // The name already has the form of the image store, as for a theme saved on disk, with the
    // JSON file beside a folder of the same name that holds its pictures.
    const QString picture = QStringLiteral("toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.png");
    const QString themeDir = dir->filePath("themes/Ocean");
    TestSupport::writeFile(themeDir + "/" + picture, ThemeBundleFixture::png(Qt::green));
    TestSupport::writeFile(dir->filePath("themes/Ocean.json"),
                           ThemeBundleFixture::themeJson({{"focusColor", "#FF9500"}},
                                                         {{toolbarKey, picture}}));
    const QString target = dir->filePath("exported/Ocean.tptheme");
    // An earlier file at the target makes this an overwrite; the new bundle must replace its text
    // completely.
    TestSupport::writeFile(target, "an older file");
    ThemeBundleArchiver::ExportRequest request{"Ocean", dir->filePath("themes/Ocean.json"), themeDir,
                                               "1.0", "1", QDateTime::currentDateTimeUtc(), target};
    ThemeBundleArchiver::writeBundleNow(request);
    // Listing hidden files as well shows that no temporary file stays next to the finished bundle.
    EXPECT_EQ(QDir(dir->filePath("exported")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Ocean.tptheme"});

    const QString out = dir->filePath("readback");
    QDir().mkpath(out);
    const auto result = ThemeBundleArchiver::readBundleNow(target, out);
    EXPECT_EQ(result.manifest.themeName, QStringLiteral("Ocean"));
    EXPECT_EQ(result.manifest.appBuild, QStringLiteral("1"));
    EXPECT_EQ(result.settings.strings.value("focusColor"), QStringLiteral("#FF9500"));
    EXPECT_TRUE(result.imageFiles.contains(toolbarKey));

    // A failed export leaves the earlier file as it was.
    request.themeJSONPath = dir->filePath("themes/Missing.json");
    // The changed request still names the same target, so the failure happens with a good bundle
    // in place.
    EXPECT_THROW(ThemeBundleArchiver::writeBundleNow(request), ThemeBundleArchiver::ArchiveError);
    EXPECT_TRUE(QFileInfo(target).size() > 0);
    // The size alone would not reveal a half-written file; reading the bundle again does.
    EXPECT_NO_THROW(ThemeBundleArchiver::readBundleNow(target, out));
}

} // namespace
