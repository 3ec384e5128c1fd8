/*
 * Tests the filter that turns raw theme settings into ones fit for use. Each entry is kept,
 * corrected to a valid form, or refused, and the names of refused keys go to an optional output
 * list. Image file names face the strictest test, which a separate predicate exposes and the
 * second test covers row by row.
 */
#include "Domain/Models/ThemeSettings.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ThemeSettingsChecked, KeepsOnlyThemeKeysWithValidValues)
{
    ThemeSettings raw;
    // Three of these seven survive: the colour without its hash sign, the word "system", and a
    // known appearance mode. An unknown colour word or option is refused, as is a key that is no
    // theme setting.
    raw.strings = {{"focusColor", "0a84ff"},        {"filePanelZebraColor", "system"},
                   {"menuBarForegroundColor", "red"}, {"appearanceMode", "dark"},
                   {"sidebarImageFit", "stretch"},   {"menuBarVisibility", "shown"},
                   {"terminalApp", "evil"}};
    // Out-of-range numbers are moved to the nearest limit: 0.0 becomes 0.1 for the opacity and -3
    // becomes 0.0 for the position. NaN has no nearest limit, so that entry is dropped.
    raw.doubles = {{"menuBarBackgroundOpacity", 0.0},
                   {"toolbarBackgroundImageVPosition", -3},
                   {"sidebarBackgroundImageHPosition", std::numeric_limits<double>::quiet_NaN()},
                   {"newTabCount", 2}};
    raw.bools = {{"tabBarMatchesFilePanel", false}, {"showHiddenFiles", true}};
    raw.images = {{"toolbarBackgroundImageFilename", "toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.png"},
                  {"sidebarBackgroundImageFilename", "../../etc/passwd"},
                  {"otherImage", ""}};
    QStringList rejected;
    const ThemeSettings checked = raw.checked(&rejected);
    // Colours are normalised on the way through: "0a84ff" gains its hash sign and upper-case
    // digits.
    EXPECT_EQ(checked.strings, (QMap<QString, QString>{{"focusColor", "#0A84FF"},
                                                      {"filePanelZebraColor", "system"},
                                                      {"appearanceMode", "dark"}}));
    EXPECT_EQ(checked.doubles, (QMap<QString, double>{{"menuBarBackgroundOpacity", 0.1},
                                                     {"toolbarBackgroundImageVPosition", 0.0}}));
    EXPECT_EQ(checked.bools, (QMap<QString, bool>{{"tabBarMatchesFilePanel", false}}));
    EXPECT_EQ(checked.images.value("toolbarBackgroundImageFilename"),
              raw.images.value("toolbarBackgroundImageFilename"));
    // A missing key also reads as an empty string here, so this checks only that the refused path
    // does not come through.
    EXPECT_EQ(checked.images.value("sidebarBackgroundImageFilename"), QString());
    EXPECT_FALSE(checked.images.contains("otherImage"));
    // Sorting makes the comparison independent of the order in which the maps are checked.
    rejected.sort();
    // Of sixteen entries, seven are kept and these nine refused. The two clamped numbers are
    // absent, since a corrected value does not count as rejected.
    EXPECT_EQ(rejected, (QStringList{"menuBarForegroundColor", "menuBarVisibility", "newTabCount",
                                     "otherImage", "showHiddenFiles", "sidebarBackgroundImageFilename",
                                     "sidebarBackgroundImageHPosition", "sidebarImageFit",
                                     "terminalApp"}));
}

TEST(ThemeSettingsChecked, StoreImageNamesHaveTheStoresOwnForm)
{
    const QString toolbar = "toolbarBackgroundImageFilename";
    const QString sidebar = "sidebarBackgroundImageFilename";
    struct Row {
        QString key;
        QString name;
        bool valid;
    };
    // A valid name has the prefix for its own key, a UUID in upper-case hex and a lower-case
    // extension. A sidebar key with a toolbar prefix fails, and so does a perfect name under a key
    // that is not an image. The whole text must match, so a leading "../" is refused even when the
    // rest is right.
    const QList<Row> rows{
        {toolbar, "toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.jpeg", true},
        {sidebar, "sidebar-bg-0A1B2C3D-0000-4000-8000-000000000001.img", true},
        {sidebar, "toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.png", false},
        {toolbar, "toolbar-bg-0a1b2c3d-0000-4000-8000-000000000001.png", false},
        {toolbar, "toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.PNG", false},
        {toolbar, "photo.png", false},
        {toolbar, "../toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.png", false},
        {"focusColor", "toolbar-bg-0A1B2C3D-0000-4000-8000-000000000001.png", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ThemeSettings::isStoreImageName(row.key, row.name), row.valid)
            << row.name.toStdString();
}

} // namespace
