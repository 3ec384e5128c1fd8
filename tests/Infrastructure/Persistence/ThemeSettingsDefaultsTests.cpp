/*
 * Covers the two directions between a ThemeSettings value and the UserDefaults store. capture
 * reads the theme's keys from the store and fills in a default where a value is absent or of the
 * wrong kind; applyScalars writes texts, numbers and switches back and returns the keys it
 * refused. Image names are captured but not applied. Each test works on JSON files in its own
 * scratch folder, so nothing carries over between tests.
 */
#include "Infrastructure/Persistence/ThemeSettingsDefaults.h"

#include "Domain/Models/ThemeSettings.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ThemeSettingsDefaultsTest : public ::testing::Test {
protected:
    // The same name opens the same file again, which lets a test drop one store and read its data
    // through another. A different name gives an unrelated, empty store.
    std::unique_ptr<UserDefaults> openDefaults(const QString& name = QStringLiteral("defaults"))
    {
        return std::make_unique<UserDefaults>(m_dir->filePath(name + QStringLiteral(".json")));
    }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
};

} // namespace

TEST_F(ThemeSettingsDefaultsTest, CaptureFromEmptyStoreGivesTheDefaults)
{
    const auto defaults = openDefaults();
    const ThemeSettings theme = ThemeSettingsDefaults::capture(*defaults);
    // A captured theme is complete even when nothing was ever stored. The counts below make a key
    // added to or removed from a table show up here.
    EXPECT_TRUE(theme.hasAllRequiredKeys());
    EXPECT_EQ(theme.strings.size(), 18);
    EXPECT_EQ(theme.doubles.size(), 6);
    EXPECT_EQ(theme.bools.size(), 5);
    EXPECT_EQ(theme.strings["sidebarImageFit"], QStringLiteral("sidebarHeight"));
    EXPECT_EQ(theme.strings["focusColor"], QStringLiteral("system"));
    EXPECT_EQ(theme.doubles["toolbarBackgroundImageVPosition"], 0.5);
    EXPECT_EQ(theme.doubles["sidebarBackgroundImageHPosition"], 0.0);
    EXPECT_EQ(theme.bools["rightSidebarMatchesFilePanel"], true);
    EXPECT_EQ(theme.bools["pathBarMatchesToolbar"], false);
    // The extra parentheses keep the macro from splitting the map at the commas inside its braces.
    EXPECT_EQ(theme.images, (QMap<QString, QString>{{"toolbarBackgroundImageFilename", ""},
                                                    {"sidebarBackgroundImageFilename", ""}}));
}

TEST_F(ThemeSettingsDefaultsTest, CaptureTakesOnlyValuesOfTheRightKind)
{
    // Values of the right kind must come through unchanged, and those of the wrong kind must give
    // way to the default without being converted.
    const auto defaults = openDefaults();
    defaults->set("menuBarBackgroundOpacity", QStringLiteral("0.3")); // text: not a number
    defaults->set("sidebarBackgroundOpacity", 0.4);
    defaults->set("sidebarToolbarImageOpacity", 1); // an integer is a number
    defaults->set("sidebarImageFit", QStringLiteral("toolbarRatio"));
    defaults->set("focusColor", 7);                  // number: not a text
    defaults->set("tabBarMatchesFilePanel", false);
    defaults->set("pathBarMatchesToolbar", 1);       // number: not a switch
    defaults->set("sidebarBackgroundImageFilename", QStringLiteral("sky.png"));
    defaults->set("tabBarActiveOutlineOpacity", 0.9); // not part of a theme

    const ThemeSettings theme = ThemeSettingsDefaults::capture(*defaults);
    // The text 0.3 could be parsed as a number but is not: the default of 1.0 is expected.
    EXPECT_EQ(theme.doubles["menuBarBackgroundOpacity"], 1.0);
    EXPECT_EQ(theme.doubles["sidebarBackgroundOpacity"], 0.4);
    EXPECT_EQ(theme.doubles["sidebarToolbarImageOpacity"], 1.0);
    EXPECT_EQ(theme.strings["sidebarImageFit"], QStringLiteral("toolbarRatio"));
    EXPECT_EQ(theme.strings["focusColor"], QStringLiteral("system"));
    EXPECT_EQ(theme.bools["tabBarMatchesFilePanel"], false);
    // A converted 1 would read as true, so false shows that the default was used.
    EXPECT_EQ(theme.bools["pathBarMatchesToolbar"], false);
    EXPECT_EQ(theme.images["sidebarBackgroundImageFilename"], QStringLiteral("sky.png"));
    // The stored 0.9 is a proper number; it stays out because its key is not in the theme's table.
    EXPECT_FALSE(theme.doubles.contains("tabBarActiveOutlineOpacity"));
}

TEST_F(ThemeSettingsDefaultsTest, ApplyThenCaptureRoundTripsThroughTheFile)
{
    // An empty store under another name supplies a theme with all its keys, so the comparisons
    // below cover whole dictionaries and not just the edited entries.
    ThemeSettings theme = ThemeSettingsDefaults::capture(*openDefaults(QStringLiteral("empty")));
    theme.strings["appearanceMode"] = QStringLiteral("dark");
    theme.strings["filePanelZebraColor"] = QStringLiteral("#101820");
    // 0.125 is one eighth, which a double holds exactly.
    theme.doubles["toolbarBackgroundImageOpacity"] = 0.125;
    theme.bools["sidebarUseToolbarImage"] = true;
    theme.bools["tabBarMatchesFilePanel"] = false;
    theme.images["toolbarBackgroundImageFilename"] = QStringLiteral("from-theme.png");

    {
        // The block ends the first store's life after sync, so the later store can only know what
        // reached the file.
        const auto defaults = openDefaults();
        defaults->set("toolbarBackgroundImageFilename", QStringLiteral("mine.png"));
        // An empty list means that no key was refused. The name in theme.images is not reported
        // either, since that dictionary is not applied at all.
        EXPECT_TRUE(ThemeSettingsDefaults::applyScalars(theme, *defaults).isEmpty());
        defaults->sync();
    }

    // Read back through a fresh store on the same file: types survived the disk.
    const auto reopened = openDefaults();
    const ThemeSettings captured = ThemeSettingsDefaults::capture(*reopened);
    EXPECT_EQ(captured.strings, theme.strings);
    EXPECT_EQ(captured.doubles, theme.doubles);
    EXPECT_EQ(captured.bools, theme.bools);
    // Image keys are the theme store's business and stay as they were.
    EXPECT_EQ(captured.images["toolbarBackgroundImageFilename"], QStringLiteral("mine.png"));
    EXPECT_EQ(captured.images["sidebarBackgroundImageFilename"], QString());
}

TEST_F(ThemeSettingsDefaultsTest, ApplyRefusesKeysOutsideTheirTable)
{
    // An imported theme is outside input: it may carry any keys in any of its dictionaries.
    ThemeSettings theme;
    // A key counts only in the dictionary of its own kind. focusColor is therefore accepted as a
    // text here and refused as a number below.
    theme.strings = {{"focusColor", "red"},
                     {"startupPaneMode", "sixPanel"},              // another setting
                     {"menuBarBackgroundOpacity", "lots"},         // a number key as text
                     {"toolbarBackgroundImageFilename", "x.png"}}; // an image key
    theme.doubles = {{"sidebarBackgroundOpacity", 0.5},
                     {"quadSplitHRatio", 0.9},
                     {"focusColor", 3.0}};
    theme.bools = {{"pathBarMatchesFilePanel", true},
                   {"tabBarActiveOutlineOpacity", true},
                   {"sidebarImageFit", false}};

    const auto defaults = openDefaults();
    // Set before the spy exists, so this change is not among the recorded ones.
    defaults->set("menuBarBackgroundOpacity", 0.75);
    QSignalSpy changes(defaults.get(), &UserDefaults::changed);

    QStringList skipped = ThemeSettingsDefaults::applyScalars(theme, *defaults);
    // Sorted because the test does not depend on the order in which keys are refused.
    skipped.sort();
    // Of the ten entries seven are refused and three written. focusColor is in both lists, once
    // for each dictionary that carries it.
    EXPECT_EQ(skipped, QStringList({"focusColor", "menuBarBackgroundOpacity", "quadSplitHRatio",
                                    "sidebarImageFit", "startupPaneMode",
                                    "tabBarActiveOutlineOpacity",
                                    "toolbarBackgroundImageFilename"}));

    QStringList changed;
    // The first argument of each recorded signal is the key that changed.
    for (const QList<QVariant>& signal : changes)
        changed.append(signal.at(0).toString());
    changed.sort();
    EXPECT_EQ(changed, QStringList({"focusColor", "pathBarMatchesFilePanel",
                                    "sidebarBackgroundOpacity"}));

    // Key and kind are checked here, not the value: red is stored as it came.
    EXPECT_EQ(defaults->object("focusColor"), QVariant(QStringLiteral("red")));
    // The refused text must not disturb the number stored earlier.
    EXPECT_EQ(defaults->object("menuBarBackgroundOpacity")->toDouble(), 0.75);
    // The type matters because capture does not take the number 1 for a switch.
    EXPECT_EQ(defaults->object("pathBarMatchesFilePanel")->typeId(), QMetaType::Bool);
    for (const char* untouched : {"startupPaneMode", "quadSplitHRatio",
                                  "tabBarActiveOutlineOpacity", "sidebarImageFit",
                                  "toolbarBackgroundImageFilename"})
        EXPECT_FALSE(defaults->contains(untouched)) << untouched;
}
