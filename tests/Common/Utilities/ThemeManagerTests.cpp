/*
 * Runs a theme manager against real files: saving, listing, previewing, applying, importing,
 * exporting and seeding themes, and meeting damaged ones. State lives in three places: the
 * defaults, which hold the settings in force, the themes folder, and the picture stores that the
 * defaults refer to by file name. A test usually changes the defaults, calls the manager, and then
 * checks what became of these places. The themes folder and picture stores are reached through
 * static calls and shared by the tests, so the fixture empties them before each one. Imports,
 * exports and seeding return futures, which are waited for with the event loop running.
 */
#include "Common/Utilities/ThemeManager.h"
#include "Domain/Models/ThemeSettings.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ThemeSettingsDefaults.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"
#include "Support/ThemeBundleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ThemeError = ThemeManager::ThemeError;
// Holds a bare file name inside the toolbar picture store, not a path.
const QString toolbarKey = QStringLiteral("toolbarBackgroundImageFilename");
const QString sidebarKey = QStringLiteral("sidebarBackgroundImageFilename");

class ThemeManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleaning comes before the manager is built, because a manager reads theme files when it
        // starts and would pick up what an earlier test left.
        QDir(ThemeManager::themesDir()).removeRecursively();
        BackgroundImageStore::toolbar().removeAll();
        BackgroundImageStore::sidebar().removeAll();
        dir = TestSupport::makeScratchDir();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        manager = std::make_unique<ThemeManager>(*defaults);
    }

    // Installs a picture of `color` as the toolbar picture, as the settings window does.
    QString setToolbarPicture(const QColor& color)
    {
        // The counter gives each source file its own name, so a second picture does not overwrite
        // the first one.
        const QString source = dir->filePath(QStringLiteral("pick%1.png").arg(++picks));
        TestSupport::writeFile(source, ThemeBundleFixture::png(color));
        const QString name = BackgroundImageStore::toolbar().installImage(QUrl::fromLocalFile(source));
        defaults->set(toolbarKey, name);
        return name;
    }

    static QStringList storedToolbarPictures()
    {
        // Hidden files are listed too, so a forgotten temporary file would also fail a comparison.
        return QDir(BackgroundImageStore::toolbar().directoryPath()).entryList(QDir::Files | QDir::Hidden);
    }

    // Waits up to 20 seconds while events are processed, so work that needs the main thread can
    // finish; simply blocking could stall it. An exception stored in the future is thrown again by
    // result() or waitForFinished(). The branch is needed because a QFuture<void> has no result to
    // return.
    template <typename T> static T wait(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 20000));
        if constexpr (!std::is_void_v<T>)
            return future.result();
        else
            future.waitForFinished();
    }

    // Gives the error case of a failed operation, or nullopt if it succeeded, which fails a
    // comparison with any case. Exceptions of other types pass through and fail the test.
    template <typename T> static std::optional<ThemeError::Case> failure(QFuture<T> future)
    {
        try {
            wait(future);
        } catch (const ThemeError& error) {
            return error.errorCase();
        }
        return std::nullopt;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<ThemeManager> manager;
    int picks = 0;
};

TEST_F(ThemeManagerTest, SavingCleansTheNameAndRefusesNamesThatAreNoThemeFile)
{
    // Outer white space is trimmed, then the slash and the colon each become a hyphen.
    EXPECT_EQ(manager->saveNewTheme(QStringLiteral("  Sunset/Dusk:2 \n")), QStringLiteral("Sunset-Dusk-2"));
    EXPECT_TRUE(QFileInfo(ThemeManager::themesDir() + "/Sunset-Dusk-2.json").isFile());
    // A theme is a JSON file plus a folder of the same name, and the folder is there even though
    // no picture is set.
    EXPECT_TRUE(QFileInfo(ThemeManager::themesDir() + "/Sunset-Dusk-2").isDir());
    EXPECT_EQ(manager->currentThemeName(), QStringLiteral("Sunset-Dusk-2"));
    EXPECT_EQ(defaults->string("themeCurrentName"), QStringLiteral("Sunset-Dusk-2"));

    struct Row {
        QString typed;
        ThemeError::Case expected;
    };
    // The last row differs as typed from the stored "Sunset-Dusk-2" but is equal once cleaned, so
    // the duplicate check has to follow the cleaning. The three spaces are likewise empty only
    // after trimming.
    const QList<Row> rows{{"   ", ThemeError::Case::emptyName},
                          {"system_applied_theme_1", ThemeError::Case::reservedName},
                          {".", ThemeError::Case::reservedName},
                          {"..", ThemeError::Case::reservedName},
                          {".hidden", ThemeError::Case::reservedName},
                          {QStringLiteral("bell\u0007name"), ThemeError::Case::reservedName},
                          {"Sunset/Dusk:2", ThemeError::Case::duplicateName}};
    for (const Row& row : rows) {
        try {
            manager->saveNewTheme(row.typed);
            ADD_FAILURE() << "saved " << row.typed.toStdString();
        } catch (const ThemeError& error) {
            EXPECT_EQ(error.errorCase(), row.expected) << row.typed.toStdString();
        }
    }
    // Saving over a theme needs an existing one; it does not create it, as the listing below
    // confirms.
    EXPECT_THROW(manager->saveToTheme(QStringLiteral("Nothing")), ThemeError);
    EXPECT_EQ(manager->themeNames(), QStringList{"Sunset-Dusk-2"});

    // The limit counts UTF-8 bytes, not characters. This letter takes two bytes, so 300 of them
    // make 600 bytes and are cut to 100 letters, exactly 200 bytes.
    const QString longName = manager->saveNewTheme(QString(300, QChar(0x00E9)));
    EXPECT_LE(longName.toUtf8().size(), 200);
    EXPECT_EQ(longName, QString(100, QChar(0x00E9)));
}

TEST_F(ThemeManagerTest, ListingTakesOnlyRegularThemeFiles)
{
    const QString themes = ThemeManager::themesDir();
    // The one entry that may be listed. The others each break a single rule: hidden, wrong
    // extension, snapshot prefix, a folder, a symbolic link.
    TestSupport::writeFile(themes + "/Plain.json", ThemeBundleFixture::themeJson());
    TestSupport::writeFile(themes + "/.hidden.json", ThemeBundleFixture::themeJson());
    TestSupport::writeFile(themes + "/notes.txt", "x");
    TestSupport::writeFile(themes + "/system_applied_theme_5.json", ThemeBundleFixture::themeJson());
    QDir().mkpath(themes + "/Folder.json");
    QFile::link(themes + "/Plain.json", themes + "/Link.json");
    // The files were placed without the manager's knowledge, so it has to read the folder again.
    manager->reload();
    EXPECT_EQ(manager->themeNames(), QStringList{"Plain"});
}

TEST_F(ThemeManagerTest, PreviewsThenRevertRestoreEveryKeyAndKeepOnlyReferencedPictures)
{
    defaults->set("focusColor", "#FF3B30");
    // Saving captures the defaults as they are at that moment, so each theme gets the colour and
    // picture set just before it.
    const QString pictureA = setToolbarPicture(Qt::red);
    manager->saveNewTheme("A");
    defaults->set("focusColor", "#34C759");
    defaults->set("sidebarUseToolbarImage", true);
    const QString pictureB = setToolbarPicture(Qt::green);
    manager->saveNewTheme("B");

    // The user's own settings, different from both themes.
    defaults->set("focusColor", "#5856D6");
    defaults->set("sidebarUseToolbarImage", false);
    defaults->set("toolbarBackgroundImageOpacity", 0.4);
    const QString own = setToolbarPicture(Qt::blue);
    // The full set of settings, so the comparison after the revert also covers keys that this test
    // does not check one by one.
    const ThemeSettings before = ThemeSettingsDefaults::capture(*defaults);

    manager->preview("A");
    EXPECT_EQ(defaults->string("focusColor"), QStringLiteral("#FF3B30"));
    EXPECT_EQ(defaults->string(toolbarKey), pictureA);
    // The name in the defaults is not enough: the picture itself must be in the store while the
    // preview shows it.
    EXPECT_TRUE(BackgroundImageStore::toolbar().loadImage(pictureA));
    // A second preview without a revert in between. The baseline must stay the user's own
    // settings; taking a new one here would make the revert bring back theme A.
    manager->preview("B");
    EXPECT_EQ(defaults->string(toolbarKey), pictureB);
    EXPECT_EQ(manager->currentThemeName(), QStringLiteral("B")); // the last save, not the preview

    manager->revertPreviewIfNeeded();
    EXPECT_EQ(ThemeSettingsDefaults::capture(*defaults), before);
    EXPECT_FALSE(manager->previewBaseline());
    // The revert also clears the store of pictures that only the previews needed.
    EXPECT_EQ(storedToolbarPictures(), QStringList{own});
}

TEST_F(ThemeManagerTest, ApplyKeepsOneSnapshotPairAndTellsDrift)
{
    // Nothing has been saved or applied yet, so there is nothing to differ from.
    EXPECT_FALSE(manager->hasUnsavedChanges());
    defaults->set("tabBarBackgroundColor", "#A2845E");
    manager->saveNewTheme("Brown");
    defaults->set("tabBarBackgroundColor", "system");
    EXPECT_TRUE(manager->hasUnsavedChanges());
    manager->confirmApply("Brown");
    // Applying twice must replace the snapshot, not add another.
    manager->confirmApply("Brown");
    EXPECT_EQ(defaults->string("tabBarBackgroundColor"), QStringLiteral("#A2845E"));
    EXPECT_FALSE(manager->hasUnsavedChanges());
    const QStringList snapshots =
        QDir(ThemeManager::themesDir()).entryList({"system_applied_theme_*"}, QDir::AllEntries | QDir::Hidden);
    // One pair is a JSON file and its folder, so two entries; a second snapshot would make it
    // four.
    EXPECT_EQ(snapshots.size(), 2) << snapshots.join(',').toStdString();
    EXPECT_EQ(manager->themeNames(), QStringList{"Brown"});

    // A new manager reads the snapshot back.
    ThemeManager again(*defaults);
    // The new manager shares only the defaults and the themes folder with the first one, so its
    // answer has to come from there.
    EXPECT_FALSE(again.hasUnsavedChanges());
    defaults->set("menuBarBackgroundOpacity", 0.5);
    EXPECT_TRUE(again.hasUnsavedChanges());

    // Deleting the current theme clears its name but leaves the applied settings in force, so the
    // colour stays.
    manager->deleteTheme("Brown");
    EXPECT_EQ(manager->currentThemeName(), QString());
    EXPECT_EQ(defaults->string("tabBarBackgroundColor"), QStringLiteral("#A2845E"));
    EXPECT_TRUE(manager->themeNames().isEmpty());
}

TEST_F(ThemeManagerTest, DamagedThemeFilesAreKeptAsideToldAndGiveWayToTheDefaultTheme)
{
    defaults->set("tabBarBackgroundColor", "#A2845E");
    manager->saveNewTheme("Brown");
    defaults->set("tabBarBackgroundColor", "#5E84A2");
    manager->saveNewTheme("Blue");
    // Saving "Blue" had made it current; applying "Brown" makes that one current and writes the
    // snapshot that is damaged next.
    manager->confirmApply("Brown");
    const QDir themes(ThemeManager::themesDir());
    const QStringList snapshot = themes.entryList({"system_applied_theme_*.json"}, QDir::Files);
    // Must stop the test when it fails, since first() is called on this list below.
    ASSERT_EQ(snapshot.size(), 1);
    TestSupport::writeFile(themes.filePath(snapshot.first()), "{\"strings\": [");
    TestSupport::writeFile(themes.filePath("Brown.json"), "not a theme");
    TestSupport::writeFile(themes.filePath("Blue.json"), "{ torn");
    // Finds the files a damaged theme was moved to: the old name followed by ".corrupt-" and a
    // varying ending.
    const auto keptAs = [&](const QString& file) {
        return themes.entryList({file + ".corrupt-*"}, QDir::Files);
    };
    const auto contents = [](const QString& path) {
        QFile file(path);
        // The marker text tells a file that cannot be opened from one that is merely empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    // Taking also empties the shared list, so the counts below start from zero.
    DamagedStateNotices::shared().take();

    // The snapshot of the applied theme and the current theme are read when a manager starts:
    // both are kept aside and told, and the damaged current theme is no longer current.
    ThemeManager again(*defaults);
    // Without a readable snapshot there is nothing to compare with, so no changes are reported.
    EXPECT_FALSE(again.hasUnsavedChanges());
    EXPECT_FALSE(QFileInfo::exists(themes.filePath(snapshot.first())));
    ASSERT_EQ(keptAs(snapshot.first()).size(), 1);
    // The damaged bytes are kept unchanged, so whatever is left in them can still be recovered by
    // hand.
    EXPECT_EQ(contents(themes.filePath(keptAs(snapshot.first()).first())), "{\"strings\": [");
    ASSERT_EQ(keptAs("Brown.json").size(), 1);
    EXPECT_EQ(contents(themes.filePath(keptAs("Brown.json").first())), "not a theme");
    EXPECT_EQ(again.currentThemeName(), QString());
    EXPECT_EQ(defaults->string("themeCurrentName"), QString());
    // "Blue" is torn as well but still listed, because its content is not read until it is picked.
    EXPECT_EQ(again.themeNames(), QStringList{"Blue"});
    QStringList notices = DamagedStateNotices::shared().take();
    ASSERT_EQ(notices.size(), 2);
    // The notices come in the order of reading, the snapshot before the current theme, and each
    // names the file that was kept.
    EXPECT_TRUE(notices[0].contains(keptAs(snapshot.first()).first())) << notices[0].toStdString();
    EXPECT_TRUE(notices[1].contains(keptAs("Brown.json").first())) << notices[1].toStdString();

    // Another damaged theme is told when it is picked.
    again.confirmApply("Blue");
    EXPECT_TRUE(again.themeNames().isEmpty());
    ASSERT_EQ(keptAs("Blue.json").size(), 1);
    notices = DamagedStateNotices::shared().take();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(keptAs("Blue.json").first()));
}

TEST_F(ThemeManagerTest, AThemeFileSetsOnlyThemeKeysWithCheckedValues)
{
    QJsonObject theme = ThemeBundleFixture::themeObject({{"focusColor", "#ff2d55"}, {"appearanceMode", "sepia"}},
                                                        {{toolbarKey, "../../outside.png"}});
    // toObject() returns a copy, so the changed object has to be inserted into the theme again.
    QJsonObject strings = theme.value("strings").toObject();
    strings.insert("menuBarVisibility", "shown");
    strings.insert("newTabStartPath", "/etc");
    theme.insert("strings", strings);
    QJsonObject doubles = theme.value("doubles").toObject();
    doubles.insert("toolbarBackgroundImageOpacity", 9.0);
    theme.insert("doubles", doubles);
    TestSupport::writeFile(ThemeManager::themesDir() + "/Odd.json", QJsonDocument(theme).toJson());
    // Set beforehand, so it shows that the unknown value "sepia" leaves the present setting alone.
    defaults->set("appearanceMode", "dark");
    // A picture in force beforehand makes the empty name at the end a visible effect of applying
    // the theme.
    setToolbarPicture(Qt::red);
    manager->reload();

    manager->confirmApply("Odd");
    // Colours are brought to upper case on the way in.
    EXPECT_EQ(defaults->string("focusColor"), QStringLiteral("#FF2D55"));
    EXPECT_EQ(defaults->string("appearanceMode"), QStringLiteral("dark"));
    // Neither key belongs to a theme, so a theme file cannot set it, however well formed the value
    // is.
    EXPECT_FALSE(defaults->contains("menuBarVisibility"));
    EXPECT_FALSE(defaults->contains("newTabStartPath"));
    // The 9.0 from the file ends up as 1.0.
    EXPECT_EQ(defaults->number("toolbarBackgroundImageOpacity"), 1.0);
    // A name with folder parts is not taken as a picture name, so the setting ends up empty and
    // nothing outside the store is referred to.
    EXPECT_EQ(defaults->string(toolbarKey), QString());
}

TEST_F(ThemeManagerTest, AFailedPictureCopyFailsTheSaveAndKeepsTheOldTheme)
{
    const QString picture = setToolbarPicture(Qt::red);
    manager->saveNewTheme("Kept");
    // The saved bytes, to compare after the failed save.
    const QByteArray themeFile = [] {
        QFile file(ThemeManager::themesDir() + "/Kept.json");
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // A picture of the store's form that cannot be read: no permission, or for root a
    // write-only kernel file.
    const QString unreadable = QStringLiteral("toolbar-bg-0A1B2C3D-0000-4000-8000-000000000009.png");
    const QString unreadablePath = BackgroundImageStore::toolbar().directoryPath() + "/" + unreadable;
    // Permission bits do not stop root, so that case needs a file the kernel itself will not let
    // anyone read; where there is none, the test is skipped.
    if (::geteuid() != 0) {
        TestSupport::writeFile(unreadablePath, ThemeBundleFixture::png(Qt::red));
        QFile::setPermissions(unreadablePath, {});
    } else if (QFileInfo("/sys/bus/pci/rescan").isFile()) {
        ASSERT_TRUE(QFile::link("/sys/bus/pci/rescan", unreadablePath));
    } else {
        GTEST_SKIP() << "no file here that root cannot read";
    }
    defaults->set(toolbarKey, unreadable);
    EXPECT_ANY_THROW(manager->saveToTheme("Kept"));
    QFile file(ThemeManager::themesDir() + "/Kept.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), themeFile);
    // The old picture must survive along with the JSON file, as the old theme still refers to it.
    EXPECT_TRUE(QFileInfo(ThemeManager::themesDir() + "/Kept/" + picture).isFile());
    // Looks for hidden leftovers of the broken-off save. NoDotAndDotDot is needed because the
    // pattern also matches "." and "..".
    EXPECT_EQ(QDir(ThemeManager::themesDir()).entryList({".*"}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(ThemeManagerTest, ImportNamesTheThemeUniquelyOnDiskAndExportRoundTrips)
{
    const QString bundle = dir->filePath("ocean.tptheme");
    ThemeBundleFixture::writeZip(bundle, ThemeBundleFixture::goodBundle(
                                             "Ocean", {{"focusColor", "#0A84FF"}}, "shot.png"));
    EXPECT_EQ(wait(manager->importTheme(bundle)), QStringLiteral("Ocean"));
    // A taken name gets a number, starting at 2.
    EXPECT_EQ(wait(manager->importTheme(bundle)), QStringLiteral("Ocean (2)"));
    // With no JSON file this is not a theme, but it occupies the name on disk, so the next import
    // must skip 3 and use 4.
    QDir().mkpath(ThemeManager::themesDir() + "/Ocean (3)"); // a folder nobody lists
    EXPECT_EQ(wait(manager->importTheme(bundle)), QStringLiteral("Ocean (4)"));
    // Importing adds a theme without making it the current one.
    EXPECT_EQ(manager->currentThemeName(), QString());

    const QString bell = dir->filePath("bell.tptheme");
    // Where saving refuses such a name, importing repairs it: the leading dots and the control
    // character go, the slash and the colon become hyphens.
    ThemeBundleFixture::writeZip(bell, ThemeBundleFixture::goodBundle(QStringLiteral("../Bell\u0007:Theme")));
    EXPECT_EQ(wait(manager->importTheme(bell)), QStringLiteral("-Bell-Theme"));

    const QString newer = dir->filePath("newer.tptheme");
    ThemeBundleFixture::writeZip(newer, {{"manifest.json", ThemeBundleFixture::manifestJson("N", 2)},
                                         {"theme.json", ThemeBundleFixture::themeJson()}});
    EXPECT_EQ(failure(manager->importTheme(newer)), ThemeError::Case::unsupportedVersion);
    EXPECT_EQ(failure(manager->importTheme(dir->filePath("missing.tptheme"))),
              ThemeError::Case::invalidBundle);

    manager->confirmApply("Ocean");
    EXPECT_EQ(defaults->string("focusColor"), QStringLiteral("#0A84FF"));
    // Applying must also bring the bundle's picture into the store, under the name the defaults
    // now hold.
    EXPECT_TRUE(BackgroundImageStore::toolbar().loadImage(defaults->string(toolbarKey)));

    EXPECT_EQ(failure(manager->exportTheme("Nowhere", dir->filePath("x.tptheme"))),
              ThemeError::Case::notFound);
    const QString exported = dir->filePath("out/Ocean.tptheme");
    // The target folder has to exist first; the last check shows that an export into a missing one
    // fails.
    QDir().mkpath(dir->filePath("out"));
    wait(manager->exportTheme("Ocean", exported));
    // Frees the name, so the import of the exported file gets "Ocean" and no number.
    manager->deleteTheme("Ocean");
    EXPECT_EQ(wait(manager->importTheme(exported)), QStringLiteral("Ocean"));
    // "Ocean" exists again at this point, so the failure comes from the path and not from a
    // missing theme.
    EXPECT_EQ(failure(manager->exportTheme("Ocean", dir->filePath("no/such/folder/x.tptheme"))),
              ThemeError::Case::exportFailed);
}

TEST_F(ThemeManagerTest, SeedingRunsOncePerBuildAndKeepsTheUsersThemes)
{
    const QString shipped = dir->filePath("Themes");
    QDir().mkpath(shipped);
    ThemeBundleFixture::writeZip(shipped + "/Ocean.tptheme",
                                 ThemeBundleFixture::goodBundle("Ocean", {{"focusColor", "#0A84FF"}}));
    ThemeBundleFixture::writeZip(shipped + "/Sunset.tptheme", ThemeBundleFixture::goodBundle("Sunset"));
    // A bundle that cannot be read must not keep the others from being seeded.
    TestSupport::writeFile(shipped + "/Damaged.tptheme", "not a zip");
    // The extension is matched by case, so this one is left out of the lists below.
    ThemeBundleFixture::writeZip(shipped + "/Capital.TPTHEME", ThemeBundleFixture::goodBundle("Capital"));

    // The user already has a theme named like a shipped one.
    defaults->set("focusColor", "#A2845E");
    manager->saveNewTheme("Ocean");

    wait(manager->seedBundledThemesIfNeeded(shipped, "7"));
    // The user's "Ocean" keeps its name and the shipped one moves to "Ocean (2)".
    EXPECT_EQ(manager->themeNames(), (QStringList{"Ocean", "Ocean (2)", "Sunset"}));
    // The build is recorded although one bundle was damaged, so that bundle is not tried again for
    // the same build.
    EXPECT_EQ(defaults->string("themesSeededBuild"), QStringLiteral("7"));

    // Same build: nothing happens, even for a deleted seeded theme.
    manager->deleteTheme("Sunset");
    wait(manager->seedBundledThemesIfNeeded(shipped, "7"));
    EXPECT_EQ(manager->themeNames(), (QStringList{"Ocean", "Ocean (2)"}));

    // A new build replaces what seeding made and still keeps the user's theme.
    wait(manager->seedBundledThemesIfNeeded(shipped, "8"));
    // The shipped Ocean is still "Ocean (2)" and not "Ocean (3)", as the earlier seeded copy was
    // replaced, and the deleted "Sunset" is back.
    EXPECT_EQ(manager->themeNames(), (QStringList{"Ocean", "Ocean (2)", "Sunset"}));
    // The names alone do not tell whose theme is whose; the colours show that "Ocean" is the
    // user's and "Ocean (2)" the shipped one.
    manager->confirmApply("Ocean");
    EXPECT_EQ(defaults->string("focusColor"), QStringLiteral("#A2845E"));
    manager->confirmApply("Ocean (2)");
    EXPECT_EQ(defaults->string("focusColor"), QStringLiteral("#0A84FF"));
}

} // namespace
