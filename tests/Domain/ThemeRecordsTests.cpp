/*
 * Covers two JSON records: a theme's settings, held as four maps by value type, and the manifest
 * that describes a theme bundle. For settings, the tests separate decoding from completeness: a
 * file may decode and still lack required keys, while a missing map or a wrongly typed value
 * throws. The manifest has one exact written form, and reading it back is strict about each
 * member. Whether its format version can be used is a separate question, asked after decoding.
 * Theme tests start from a helper that fills in each required key from the class's own tables.
 */
#include "Domain/Models/ThemeBundleManifest.h"
#include "Domain/Models/ThemeSettings.h"
#include "Domain/Support/JsonDecodingError.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Builds a theme that passes the completeness check by copying the default tables. Tests then
// change or remove single keys, so whatever they observe comes from that one edit.
ThemeSettings completeTheme()
{
    ThemeSettings theme;
    for (const auto& [key, value] : ThemeSettings::stringDefaults())
        theme.strings.insert(key, value);
    for (const auto& [key, value] : ThemeSettings::doubleDefaults())
        theme.doubles.insert(key, value);
    for (const auto& [key, value] : ThemeSettings::boolDefaults())
        theme.bools.insert(key, value);
    // Images have no default table, only key names, so each is entered with an empty file name;
    // the key's presence is what counts.
    for (const QString& key : ThemeSettings::imageKeys())
        theme.images.insert(key, QString());
    return theme;
}

} // namespace

TEST(ThemeSettings, TablesHoldTheThemeKeys)
{
    // The sizes are pinned, so adding or dropping a theme key fails here until the numbers are
    // changed as well.
    EXPECT_EQ(ThemeSettings::stringDefaults().size(), 18);
    EXPECT_EQ(ThemeSettings::doubleDefaults().size(), 6);
    EXPECT_EQ(ThemeSettings::boolDefaults().size(), 5);
    EXPECT_EQ(ThemeSettings::imageKeys(),
              QStringList({"toolbarBackgroundImageFilename", "sidebarBackgroundImageFilename"}));
    // One key of each kind is looked up; a key belongs to exactly one of the four maps.
    EXPECT_EQ(ThemeSettings::kindOfKey("sidebarImageFit"), ThemeSettings::KeyKind::string);
    EXPECT_EQ(ThemeSettings::kindOfKey("toolbarBackgroundImageVPosition"),
              ThemeSettings::KeyKind::number);
    EXPECT_EQ(ThemeSettings::kindOfKey("tabBarMatchesFilePanel"),
              ThemeSettings::KeyKind::boolean);
    EXPECT_EQ(ThemeSettings::kindOfKey("sidebarBackgroundImageFilename"),
              ThemeSettings::KeyKind::image);
    // These names look like theme keys but are not in the tables, so the lookup must return no
    // kind at all.
    for (const char* outside :
         {"tabBarActiveOutlineOpacity", "pathBarFillColor", "quadSplitHRatio"})
        EXPECT_FALSE(ThemeSettings::kindOfKey(outside)) << outside;
}

TEST(ThemeSettings, CompletenessCountsPresenceOnly)
{
    ThemeSettings theme = completeTheme();
    EXPECT_TRUE(theme.hasAllRequiredKeys());
    // A key outside the tables does not spoil completeness, and neither does an image entry with
    // an empty name.
    theme.strings.insert("somethingElse", "x");
    theme.images["toolbarBackgroundImageFilename"] = QString();
    EXPECT_TRUE(theme.hasAllRequiredKeys());

    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // lambdas have different types and could not share one braced list.
    for (auto remove : {+[](ThemeSettings& t) { t.strings.remove("focusColor"); },
                        +[](ThemeSettings& t) { t.doubles.remove("sidebarBackgroundOpacity"); },
                        +[](ThemeSettings& t) { t.bools.remove("tabBarMatchesFilePanel"); },
                        +[](ThemeSettings& t) {
                            t.images.remove("sidebarBackgroundImageFilename");
                        },
                        +[](ThemeSettings& t) { t.strings.clear(); }}) {
        // Each pass starts from a fresh complete theme, so one removal cannot hide the effect of
        // another.
        ThemeSettings incomplete = completeTheme();
        remove(incomplete);
        EXPECT_FALSE(incomplete.hasAllRequiredKeys());
    }
}

TEST(ThemeSettings, ThemeFileCoding)
{
    ThemeSettings theme = completeTheme();
    theme.strings["focusColor"] = "#FF8800";
    theme.doubles["toolbarBackgroundImageVPosition"] = 0.37;
    theme.images["sidebarBackgroundImageFilename"] = "sky.png";
    // An unknown key must survive the round trip, because coding neither filters nor checks names.
    theme.bools.insert("unknownFlag", true);
    const QByteArray json = theme.toJson();
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(ThemeSettings::fromJson(json), theme);

    // A file lacking a key inside a member decodes but is incomplete.
    QJsonObject object = theme.encode();
    QJsonObject bools = object["bools"].toObject();
    bools.remove("tabBarMatchesFilePanel");
    // toObject returned a copy, so the edited map has to be written back for the removal to reach
    // the outer object.
    object["bools"] = bools;
    const ThemeSettings partial = ThemeSettings::fromJson(QJsonDocument(object).toJson());
    EXPECT_FALSE(partial.hasAllRequiredKeys());

    // A missing member, or a value of the wrong type inside one, fails the file.
    const char* broken[] = {
        R"({"strings":{},"doubles":{},"bools":{}})",
        R"({"strings":{},"doubles":{},"bools":{},"images":null})",
        R"({"strings":{"focusColor":1},"doubles":{},"bools":{},"images":{}})",
        R"({"strings":{},"doubles":{"sidebarBackgroundOpacity":"1"},"bools":{},"images":{}})",
        R"({"strings":{},"doubles":{},"bools":{"x":1},"images":{}})",
        R"({"strings":[],"doubles":{},"bools":{},"images":{}})",
    };
    // All four maps must be present and be objects; null is no substitute for a missing one. Types
    // are checked even under unknown keys: "x" with the number 1 among the booleans fails just as
    // a known key would.
    for (const char* json : broken)
        EXPECT_THROW(ThemeSettings::fromJson(json), JsonDecodingError) << json;
}

TEST(ThemeBundleManifest, WritesIsoDatesPrettyAndSorted)
{
    // The format version is left unset; the expected text shows that it starts at 1.
    ThemeBundleManifest manifest;
    manifest.themeName = "Dusk/Dawn";
    manifest.appVersion = "1.4";
    manifest.appBuild = "140";
    manifest.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    const QByteArray expected = R"({
  "appBuild" : "140",
  "appVersion" : "1.4",
  "createdAt" : "2026-03-01T09:30:00Z",
  "formatVersion" : 1,
  "themeName" : "Dusk\/Dawn"
})";
    // A byte comparison, so indentation, the spaces around colons, key order, the escaped slash in
    // the name and the absence of a final newline are all part of the form.
    EXPECT_EQ(manifest.toJson(), expected);
    EXPECT_EQ(ThemeBundleManifest::fromJson(expected), manifest);
}

TEST(ThemeBundleManifest, StrictReading)
{
    // Each row breaks one member of an otherwise valid manifest.
    const QByteArray valid = R"({"formatVersion":1,"themeName":"a","appVersion":"1",)"
                             R"("appBuild":"1","createdAt":"2026-03-01T09:30:00Z"})";
    // Proves the base text is accepted, so each failure below can be put down to its own edit.
    EXPECT_NO_THROW(ThemeBundleManifest::fromJson(valid));
    // Each pair is a text to find and its replacement. Between them they drop a required member,
    // give a member the wrong JSON type, or write the date in a form that is refused, such as with
    // fractional seconds.
    const std::pair<const char*, const char*> faults[] = {
        {R"(,"createdAt":"2026-03-01T09:30:00Z")", ""},
        {R"("appBuild":"1")", R"("appBuild":1)"},
        {"09:30:00Z", "09:30:00.5Z"},
        {R"("2026-03-01T09:30:00Z")", "794000000"},
        {R"("formatVersion":1)", R"("formatVersion":"1")"},
        {R"("themeName":"a",)", ""},
    };
    for (const auto& [from, to] : faults) {
        QByteArray broken = valid;
        broken.replace(from, to);
        // A search text that no longer occurs would leave the manifest valid, so this stops the
        // test and names the stale row.
        ASSERT_NE(broken, valid) << from;
        EXPECT_THROW(ThemeBundleManifest::fromJson(broken), JsonDecodingError)
            << broken.constData();
    }

    struct Row {
        qint64 version;
        ThemeBundleManifest::FormatSupport support;
    };
    // Versions below 1 are invalid, 1 is supported, and 2, being newer than this code, is
    // unsupported. Keeping the last two apart lets a caller tell a damaged number from a newer
    // format.
    const Row rows[] = {{0, ThemeBundleManifest::FormatSupport::invalid},
                        {-3, ThemeBundleManifest::FormatSupport::invalid},
                        {1, ThemeBundleManifest::FormatSupport::supported},
                        {2, ThemeBundleManifest::FormatSupport::unsupported}};
    for (const Row& row : rows) {
        ThemeBundleManifest manifest;
        manifest.formatVersion = row.version;
        EXPECT_EQ(manifest.formatSupport(), row.support) << row.version;
    }
}
