/*
 * Covers the saved workspaces file from the outer record down to single tabs and pane ratios, then
 * the display names and shortcut keys derived from workspaces. One sample file serves most of the
 * coding tests: it is compared byte for byte with its expected text, read back, and damaged one
 * place at a time. A damaged value must fail the whole file and report the path to that value. The
 * shortcut tests run the mapping in both directions, from workspace to key and from key to
 * workspace, over lists whose order matters.
 */
#include "Domain/Models/WorkspaceShortcut.h"
#include "Domain/Models/WorkspacesFile.h"
#include "Domain/Support/JsonDecodingError.h"
#include "Domain/Support/JsonNode.h"
#include "Domain/Support/JsonWriter.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Fixed identifiers keep the written text the same on every run. They are spelled in lower case
// here, and the file form shows them in upper case.
const QUuid workspaceID("{0d4a1f2e-7b3c-4e5f-9a8b-1c2d3e4f5a6b}");
const QUuid connectionID("{a1b2c3d4-e5f6-4789-abcd-ef0123456789}");

// Builds a UTC time from a count of seconds since the start of 2001, the same base the file uses,
// so the numbers in the sample and in the expected JSON can be compared directly.
QDateTime utc(int secondsAfter2001, int msecs = 0)
{
    // The cast must come before the multiplication: 800000000 times 1000 does not fit in a 32-bit
    // int.
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc())
        .addMSecs(qint64(secondsAfter2001) * 1000 + msecs);
}

// Mixes set and unset optionals: the first tab has a bookmark and no connection, the second a
// connection and no bookmark. Two ratios are set and the rest left out, and the right panel has no
// tabs, so that an empty array gets written too.
WorkspacesFile sampleFile()
{
    TabRecord local;
    local.urlPath = QStringLiteral("/Volumes/Data");
    local.bookmarkData = QByteArray("book");
    local.viewModeRaw = QStringLiteral("list");
    local.iconSize = 64;
    local.isActive = true;
    local.index = 0;

    TabRecord remote;
    remote.viewModeRaw = QStringLiteral("icon");
    // A fractional size beside the whole 64 above shows both number forms in the output.
    remote.iconSize = 96.5;
    remote.index = 1;
    remote.remoteConnectionID = connectionID;

    WorkspaceSnapshot workspace;
    workspace.id = workspaceID;
    workspace.name = QStringLiteral("Photos");
    workspace.sortOrder = 1;
    // 250 milliseconds is 0.25 seconds, which a double holds exactly, so the written number has no
    // rounding tail.
    workspace.createdAt = utc(800000000, 250);
    workspace.updatedAt = utc(800000100);
    workspace.paneModeRaw = QStringLiteral("dual");
    workspace.activePanelRaw = QStringLiteral("right");
    workspace.layout.quadH = 0.5;
    workspace.layout.t2b1V = 0.25;
    workspace.panels = {{QStringLiteral("left"), {local, remote}}, {QStringLiteral("right"), {}}};

    WorkspacesFile file;
    file.version = 1;
    file.exportedAt = utc(800000200, 125);
    file.activeWorkspaceID = workspaceID;
    file.workspaces = {workspace};
    return file;
}

} // namespace

TEST(WorkspacesFile, WritesTheExactFileForm)
{
    // Keys sorted in every object, dates as seconds since 2001, UUIDs upper-case, "/" escaped,
    // unset optionals absent, whole doubles without a fraction.
    const QByteArray expected = R"({
  "activeWorkspaceID" : "0D4A1F2E-7B3C-4E5F-9A8B-1C2D3E4F5A6B",
  "exportedAt" : 800000200.125,
  "version" : 1,
  "workspaces" : [
    {
      "activePanelRaw" : "right",
      "createdAt" : 800000000.25,
      "id" : "0D4A1F2E-7B3C-4E5F-9A8B-1C2D3E4F5A6B",
      "isDefault" : false,
      "layout" : {
        "quadH" : 0.5,
        "t2b1V" : 0.25
      },
      "name" : "Photos",
      "paneModeRaw" : "dual",
      "panels" : [
        {
          "panelRaw" : "left",
          "tabs" : [
            {
              "bookmarkData" : "Ym9vaw==",
              "iconSize" : 64,
              "index" : 0,
              "isActive" : true,
              "urlPath" : "\/Volumes\/Data",
              "viewModeRaw" : "list"
            },
            {
              "iconSize" : 96.5,
              "index" : 1,
              "isActive" : false,
              "remoteConnectionID" : "A1B2C3D4-E5F6-4789-ABCD-EF0123456789",
              "urlPath" : "",
              "viewModeRaw" : "icon"
            }
          ]
        },
        {
          "panelRaw" : "right",
          "tabs" : []
        }
      ],
      "sortOrder" : 1,
      "updatedAt" : 800000100
    }
  ]
})";
    // Any change in spacing, key order or number format breaks this, so a deliberate change of
    // format needs the expected text updated as well.
    EXPECT_EQ(sampleFile().toJson(), expected);
}

TEST(WorkspacesFile, RoundTripsThroughItsJson)
{
    const WorkspacesFile file = sampleFile();
    EXPECT_EQ(WorkspacesFile::fromJson(file.toJson()), file);

    // A freshly made default workspace has no panels and no ratios.
    WorkspacesFile fresh;
    // The current time has arbitrary milliseconds, so the equality below also requires that they
    // survive being stored as fractional seconds.
    fresh.exportedAt = QDateTime::currentDateTimeUtc();
    fresh.activeWorkspaceID = QUuid::createUuid();
    WorkspaceSnapshot defaultWorkspace;
    defaultWorkspace.id = fresh.activeWorkspaceID;
    defaultWorkspace.isDefault = true;
    defaultWorkspace.createdAt = defaultWorkspace.updatedAt = fresh.exportedAt;
    defaultWorkspace.paneModeRaw = QStringLiteral("single");
    defaultWorkspace.activePanelRaw = QStringLiteral("left");
    fresh.workspaces = {defaultWorkspace};
    EXPECT_EQ(WorkspacesFile::fromJson(fresh.toJson()), fresh);
}

TEST(WorkspacesFile, OneFaultFailsTheWholeFile)
{
    const QByteArray good = sampleFile().toJson();
    struct Row {
        const char* from;
        const char* to;
        const char* path;
    };
    // Each row holds a text to find, its replacement and the path the error must report. Indexes
    // in a path start at 0, so the connection ID, which belongs to the second tab of the first
    // panel, is reported under panels[0].tabs[1]. Removing a member is done by misspelling its
    // name.
    const Row rows[] = {
        {"\"panels\" :", "\"panelz\" :", "workspaces[0].panels"},
        {"\"layout\" :", "\"layoutz\" :", "workspaces[0].layout"},
        {"\"isActive\" : false", "\"isActive\" : null",
         "workspaces[0].panels[0].tabs[1].isActive"},
        {"\"A1B2C3D4-E5F6", "\"X1B2C3D4-E5F6",
         "workspaces[0].panels[0].tabs[1].remoteConnectionID"},
        {"\"sortOrder\" : 1", "\"sortOrder\" : 1.5", "workspaces[0].sortOrder"},
        {"\"quadH\" : 0.5", "\"quadH\" : \"0.5\"", "workspaces[0].layout.quadH"},
        {"\"name\" : \"Photos\"", "\"name\" : 7", "workspaces[0].name"},
        {"\"version\" : 1", "\"version\" : \"1\"", "version"},
    };
    for (const Row& row : rows) {
        QByteArray broken = good;
        broken.replace(row.from, row.to);
        // Stops the test if a search text is no longer in the file, since the unchanged file would
        // decode normally.
        ASSERT_NE(broken, good) << row.from;
        // Written as try and catch because the error's path has to be inspected, not just its
        // type.
        try {
            WorkspacesFile::fromJson(broken);
            // Recorded without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << row.to << " decoded";
        } catch (const JsonDecodingError& error) {
            EXPECT_EQ(error.path(), QString::fromLatin1(row.path)) << row.to;
        }
    }
}

TEST(WorkspacesFile, NullOptionalsAndUnknownKeysRead)
{
    QByteArray json = sampleFile().toJson();
    // Also slips in a ratio name that the code does not know, which must be ignored rather than
    // fail the file.
    json.replace("\"quadH\" : 0.5", "\"quadH\" : null, \"futureRatio\" : 3");
    json.replace("\"bookmarkData\" : \"Ym9vaw==\"", "\"bookmarkData\" : null");
    const WorkspacesFile file = WorkspacesFile::fromJson(json);
    // The sample sets this ratio to 0.5, so a replacement that found nothing would show up here as
    // a value still present.
    EXPECT_FALSE(file.workspaces[0].layout.quadH.has_value());
    // The neighbouring ratio keeps its value, so a null affects only its own member.
    EXPECT_EQ(file.workspaces[0].layout.t2b1V, 0.25);
    EXPECT_FALSE(file.workspaces[0].panels[0].tabs[0].bookmarkData.has_value());
}

TEST(LayoutRatios, EmptyObjectMeansNoRatios)
{
    const LayoutRatios ratios = LayoutRatios::decode(JsonNode::parse("{}"));
    EXPECT_EQ(ratios, LayoutRatios{});
    EXPECT_TRUE(ratios.encode().isEmpty());

    // Every field maps to its own member and settings key.
    QStringList names, keys;
    for (const auto& field : LayoutRatios::fields()) {
        names.append(QString(field.name));
        keys.append(QString(field.settingsKey));
        LayoutRatios one;
        // Sets one ratio through the table's pointer to member. Encoding must then give exactly
        // one entry under that row's name, which catches a row whose name and member do not belong
        // together.
        one.*field.member = 0.75;
        EXPECT_EQ(one.encode(), QJsonObject({{QString(field.name), 0.75}}));
        EXPECT_EQ(LayoutRatios::decode(JsonNode(one.encode(), {})), one);
    }
    // Pins both the names and the order of the table; the check on position 9 then ties t1b2V to
    // its settings key.
    EXPECT_EQ(names.join(u','),
              QStringLiteral("quadH,quadV,sixH1,sixH2,sixV,l1r2H,l1r2V,l2r1H,l2r1V,t1b2V,t1b2H,"
                             "t2b1V,t2b1H"));
    EXPECT_EQ(keys[9], QStringLiteral("topOneBottomTwoVRatio"));
    // This call edits the list in place, so it comes after the lookup by position. It returns the
    // number of entries removed, and zero means no two ratios share a settings key.
    EXPECT_EQ(keys.removeDuplicates(), 0);
}

TEST(WorkspaceSnapshot, DisplayName)
{
    struct Row {
        bool isDefault;
        const char* name;
        const char* shown;
    };
    // The default workspace ignores its stored name, even a non-empty one. For others, a name of
    // nothing but whitespace counts as empty; otherwise the ends are trimmed and inner spaces
    // stay.
    const Row rows[] = {
        {true, "Mine", "workspace.default.name"},
        {true, "", "workspace.default.name"},
        {false, "   ", "workspace.new.default_name"},
        {false, "\n\t", "workspace.new.default_name"},
        {false, "  Photos \n", "Photos"},
        {false, "Two words", "Two words"},
    };
    for (const Row& row : rows) {
        WorkspaceSnapshot workspace;
        workspace.isDefault = row.isDefault;
        workspace.name = QString::fromUtf8(row.name);
        EXPECT_EQ(workspace.displayName(), QString::fromUtf8(row.shown)) << row.name;
    }
}

namespace {

// Each call draws a new random ID, so two workspaces with the same name are still different ones.
WorkspaceSnapshot makeWorkspace(const char* name, bool isDefault = false)
{
    WorkspaceSnapshot workspace;
    workspace.id = QUuid::createUuid();
    workspace.name = QString::fromLatin1(name);
    workspace.isDefault = isDefault;
    return workspace;
}

// Turns the optional key into text so that a missing key can be compared and printed like the
// others.
QString keyOf(const WorkspaceSnapshot& workspace, const QList<WorkspaceSnapshot>& list)
{
    const auto key = WorkspaceShortcut::key(workspace, list);
    return key ? QString(*key) : QStringLiteral("none");
}

// The reverse of keyOf: looks up a key's workspace and gives its name, or "none" when the key
// leads nowhere.
QString nameFor(const char* key, const QList<WorkspaceSnapshot>& list)
{
    const auto workspace = WorkspaceShortcut::workspace(QString::fromLatin1(key), list);
    return workspace ? workspace->name : QStringLiteral("none");
}

} // namespace

TEST(WorkspaceShortcut, KeysCountNonDefaultWorkspacesInOrder)
{
    const WorkspaceSnapshot home = makeWorkspace("home", true);
    QList<WorkspaceSnapshot> others;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"})
        others.append(makeWorkspace(name));

    // The default workspace's place in the list does not matter.
    for (const QList<WorkspaceSnapshot>& list :
         {QList{home} + others, QList{others[0], home} + others.mid(1)}) {
        // Eleven workspaces meet ten digits: positions 0 to 8 get "1" to "9", position 9 gets "0",
        // and the eleventh has no key.
        const char* expected[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "none"};
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(keyOf(others[i], list), QString::fromLatin1(expected[i])) << i;
        // The default workspace has a key of its own and uses up no digit, so with home in second
        // place the next workspace still gets "2".
        EXPECT_EQ(keyOf(home, list), QStringLiteral("`"));
        // A workspace that is not in the list has no position to count, and so no key.
        EXPECT_EQ(keyOf(makeWorkspace("stranger"), list), QStringLiteral("none"));

        // The two functions agree.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(nameFor(expected[i], list), others[i].name);
    }
}

TEST(WorkspaceShortcut, OptionKeyTexts)
{
    // The default workspace stands between the other two, so "2" must skip it and reach B.
    const QList<WorkspaceSnapshot> list{makeWorkspace("A"), makeWorkspace("home", true),
                                        makeWorkspace("B")};
    struct Row {
        const char* key;
        const char* workspace;
    };
    // A key is read as a number, so "+1" and "01" both mean 1, but a leading space is refused. "0"
    // means the tenth workspace, which this list lacks, while "10" is not another way to write it.
    // A number too large to represent gives no workspace instead of wrapping round to one.
    const Row rows[] = {
        {"`", "home"}, {"1", "A"},     {"2", "B"},    {"3", "none"}, {"0", "none"},
        {"+1", "A"},   {"-1", "none"}, {"10", "none"}, {"a", "none"}, {"", "none"},
        {" 1", "none"}, {"01", "A"},   {"99999999999999999999", "none"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(nameFor(row.key, list), QString::fromLatin1(row.workspace)) << row.key;

    // With no default workspace in the list, its key finds nothing and does not fall back to
    // another workspace.
    EXPECT_EQ(nameFor("`", {makeWorkspace("A")}), QStringLiteral("none"));
    // A default workspace alone leaves the digits with nothing to count.
    EXPECT_EQ(nameFor("1", {makeWorkspace("home", true)}), QStringLiteral("none"));
}
