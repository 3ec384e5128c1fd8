#include "Domain/Models/FileItem.h"
#include "Domain/Models/StandardTag.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

FileItem sampleItem()
{
    FileItem item;
    item.setUrl(QUrl::fromLocalFile(QStringLiteral("/data/report.txt")));
    item.name = QStringLiteral("report.txt");
    item.size = 120;
    item.modificationDate = QDateTime::fromSecsSinceEpoch(1'700'000'000, QTimeZone::utc());
    item.setTagNames({QStringLiteral("Red")});
    item.setTagColorIndices({6});
    return item;
}

} // namespace

TEST(FileItem, EqualityIgnoresFieldsAListingDoesNotCompare)
{
    const FileItem base = sampleItem();
    const std::function<void(FileItem&)> ignored[] = {
        [](FileItem& i) { i.name = QStringLiteral("other"); },
        [](FileItem& i) { i.isDirectory = true; },
        [](FileItem& i) { i.creationDate = QDateTime::currentDateTimeUtc(); },
        [](FileItem& i) { i.accessDate = QDateTime::currentDateTimeUtc(); },
        [](FileItem& i) { i.addedDate = QDateTime::currentDateTimeUtc(); },
        [](FileItem& i) { i.contentType = QStringLiteral("text/plain"); },
        [](FileItem& i) { i.setResolvedAliasTargetPath(QStringLiteral("/x")); },
    };
    for (const auto& change : ignored) {
        FileItem other = base;
        change(other);
        EXPECT_EQ(other, base);
        EXPECT_EQ(qHash(other), qHash(base));
    }

    const std::function<void(FileItem&)> compared[] = {
        [](FileItem& i) { i.setUrl(QUrl::fromLocalFile(QStringLiteral("/data/other.txt"))); },
        [](FileItem& i) { i.setTagNames({QStringLiteral("Blue")}); },
        [](FileItem& i) { i.setTagColorIndices({4}); },
        [](FileItem& i) { i.setHasCustomIcon(true); },
        [](FileItem& i) { i.size = 121; },
        [](FileItem& i) { i.size.reset(); },
        [](FileItem& i) { i.modificationDate = i.modificationDate->addSecs(1); },
        [](FileItem& i) { i.isUbiquitous = true; },
        [](FileItem& i) { i.setDownloadingStatusRaw(FileItem::downloadingStatusCurrent()); },
        [](FileItem& i) { i.isAlias = true; },
        [](FileItem& i) { i.setAliasTargetIsDirectory(false); },
    };
    for (const auto& change : compared) {
        FileItem other = base;
        change(other);
        EXPECT_NE(other, base);
    }
}

TEST(FileItem, HashAndIdentityFollowTheUrl)
{
    FileItem a = sampleItem();
    FileItem b = a;
    b.size = 999;
    EXPECT_EQ(a.id(), a.url());
    EXPECT_EQ(qHash(a), qHash(b));
    QSet<FileItem> set{a};
    set.insert(b);
    EXPECT_EQ(set.size(), 2); // equal hash, yet unequal values are kept apart
}

TEST(FileItem, RareFieldsOfCopiesChangeApart)
{
    const FileItem base = sampleItem();
    FileItem copy = base;
    copy.setTagNames({QStringLiteral("Blue")});
    copy.setHasCustomIcon(true);
    copy.setResolvedAliasTargetPath(QStringLiteral("/x"));
    EXPECT_EQ(base.tagNames(), QStringList{QStringLiteral("Red")});
    EXPECT_FALSE(base.hasCustomIcon());
    EXPECT_FALSE(base.resolvedAliasTargetPath());
    // A setter leaves the item's other rare fields as they were.
    EXPECT_EQ(copy.tagColorIndices(), QList<int>{6});
    EXPECT_EQ(copy.resolvedAliasTargetPath(), QStringLiteral("/x"));

    // Emptied again, the fields read and compare like those of an item that never had them.
    FileItem cleared = copy;
    cleared.setTagNames({});
    cleared.setTagColorIndices({});
    cleared.setHasCustomIcon(false);
    cleared.setResolvedAliasTargetPath(std::nullopt);
    FileItem plain = base;
    plain.setTagNames({});
    plain.setTagColorIndices({});
    EXPECT_EQ(cleared, plain);
    EXPECT_TRUE(cleared.tagNames().isEmpty());
    EXPECT_FALSE(cleared.resolvedAliasTargetPath());
}

TEST(FileItem, DerivedValues)
{
    FileItem item = sampleItem();
    item.setTagColorIndices({0, 6, -1, 2, 6});
    EXPECT_EQ(item.coloredTagIndices(), (QList<int>{6, 2, 6}));

    EXPECT_FALSE(item.isCloudOnly());
    item.setDownloadingStatusRaw(FileItem::downloadingStatusNotDownloaded());
    EXPECT_FALSE(item.isCloudOnly()); // not in a cloud container
    item.isUbiquitous = true;
    EXPECT_TRUE(item.isCloudOnly());
    item.setDownloadingStatusRaw(FileItem::downloadingStatusCurrent());
    EXPECT_FALSE(item.isCloudOnly());
}

TEST(FileItem, ApplicationBundleRule)
{
    struct Case {
        const char* path;
        bool isDirectory;
        bool expected;
    };
    const Case cases[] = {
        {"/Apps/Editor.app", true, true},   {"/Apps/Editor.APP", true, true},
        {"/Apps/Editor.app/", true, true},  {"/Apps/Editor.app", false, false},
        {"/Apps/Editor", true, false},      {"/Apps/.app", true, false},
        {"/Apps/Editor.apps", true, false}, {"/Apps/x.app.zip", true, false},
    };
    for (const Case& c : cases) {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(QString::fromUtf8(c.path)));
        item.isDirectory = c.isDirectory;
        EXPECT_EQ(item.isApplicationBundle(), c.expected) << c.path;
    }
}

TEST(FileItem, TagEntryParsing)
{
    struct Case {
        const char* entry;
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"Project", "Project", 0},
        {"Red\n6", "Red", 6},
        {"Work\n  3 \r\n", "Work", 3},
        {"Work\n\t\n", "Work", 0},
        {"Work\n", "Work", 0},
        {"Work\nseven", "Work", 0},
        {"Work\n+5", "Work", 5},
        {"Work\n-2", "Work", -2},
        {"Work\n-", "Work", 0},
        {"Work\n1 2", "Work", 0},
        {"Work\n0x5", "Work", 0},
        {"Work\n99999999999999999999", "Work", 0},
        {"a\nb\n4", "a", 0},
        {"\n3", "", 3},
    };
    for (const Case& c : cases) {
        const FileItem::TagEntry entry = FileItem::parseTagEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(entry.first, QString::fromUtf8(c.name)) << c.entry;
        EXPECT_EQ(entry.second, c.index) << c.entry;
    }
}

TEST(FileItem, StandardNamesDecideTheColourIndex)
{
    StandardTag::setLocalizedNames({QStringLiteral("Keine"), QStringLiteral("Grau"),
                                    QStringLiteral("Grün"), QStringLiteral("Lila"),
                                    QStringLiteral("Blau"), QStringLiteral("Gelb"),
                                    QStringLiteral("Rot"), QStringLiteral("Orange")});
    const QList<FileItem::TagEntry> entries{
        {QStringLiteral("Blue"), 0},  {QStringLiteral("Rot"), 2},   {QStringLiteral("blue"), 3},
        {QStringLiteral("Keine"), 5}, {QStringLiteral("Plans"), 0}, {QStringLiteral("Gray"), -1},
    };
    // "blue" as other programs write it is the standard blue, whatever index was stored.
    EXPECT_EQ(FileItem::colorIndices(entries), (QList<int>{4, 6, 4, 5, 0, 1}));
    StandardTag::setLocalizedNames({});
}

TEST(FileItem, CustomIconFlagIsBit4OfByte8)
{
    QByteArray info(32, '\0');
    EXPECT_FALSE(FileItem::customIconFlag(info));
    info[8] = char(0x04);
    EXPECT_TRUE(FileItem::customIconFlag(info));
    info[8] = char(0xFB); // every other bit
    EXPECT_FALSE(FileItem::customIconFlag(info));
    info[8] = char(0x04);
    EXPECT_TRUE(FileItem::customIconFlag(info.left(10)));
    EXPECT_FALSE(FileItem::customIconFlag(info.left(9)));
    info[9] = char(0x04); // the low byte of the flags word does not count
    info[8] = 0;
    EXPECT_FALSE(FileItem::customIconFlag(info));
}

// A listed item keeps its folder's URL and its own name; the URL it builds must be the one made
// from its whole path, and compare, hash and name itself as that one does.
TEST(FileItem, AListedItemHasTheUrlOfItsPath)
{
    const char* folders[] = {"/data", "/data/", "/", "/tmp/100% sure #1"};
    const char* names[] = {"report.txt",  "two  spaces",     "100%.txt", "%41%2F.txt",
                           "a#b?c=d;e",   "résumé 日本.txt", ".hidden",  "back\\slash",
                           "line\nbreak", ":colon"};
    for (const char* folder : folders) {
        for (const char* name : names) {
            const QString folderPath = QString::fromUtf8(folder);
            const QString fileName = QString::fromUtf8(name);
            const QString path =
                (folderPath.endsWith(u'/') ? folderPath : folderPath + u'/') + fileName;
            SCOPED_TRACE(path.toStdString());
            FileItem listed;
            listed.setUrl(QUrl::fromLocalFile(folderPath), fileName);
            FileItem whole;
            whole.setUrl(QUrl::fromLocalFile(path));

            EXPECT_EQ(listed.url(), QUrl::fromLocalFile(path));
            EXPECT_EQ(listed.url().toString(), QUrl::fromLocalFile(path).toString());
            EXPECT_EQ(listed.url().toLocalFile(), path);
            EXPECT_EQ(listed.urlFileName(), fileName);
            EXPECT_EQ(whole.urlFileName(), fileName);
            EXPECT_TRUE(listed.hasSameUrl(whole));
            EXPECT_TRUE(whole.hasSameUrl(listed));
            EXPECT_EQ(listed, whole);
            EXPECT_EQ(qHash(listed), qHash(whole));
        }
    }
}

TEST(FileItem, ItemsWithOtherUrlsDiffer)
{
    const auto listed = [](const char* folder, const char* name) {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(QString::fromUtf8(folder)), QString::fromUtf8(name));
        return item;
    };
    const auto whole = [](const char* path) {
        FileItem item;
        item.setUrl(QUrl::fromLocalFile(QString::fromUtf8(path)));
        return item;
    };
    struct Case {
        FileItem a;
        FileItem b;
        bool same;
    };
    const Case cases[] = {
        {listed("/data", "a.txt"), listed("/data", "b.txt"), false},
        {listed("/data", "a.txt"), listed("/data", "A.txt"), false},
        {listed("/data", "a.txt"), listed("/other", "a.txt"), false},
        {listed("/data", "a.txt"), whole("/other/a.txt"), false},
        {listed("/data", "a.txt"), whole("/data/a.txt/"), false},
        // The same place however the folder was spelled.
        {listed("/data/", "a.txt"), listed("/data", "a.txt"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a.url().toString() + u' ' + c.b.url().toString()).toStdString());
        EXPECT_EQ(c.a.hasSameUrl(c.b), c.same);
        EXPECT_EQ(c.b.hasSameUrl(c.a), c.same);
        EXPECT_EQ(c.a == c.b, c.same);
        EXPECT_EQ(c.a.url() == c.b.url(), c.same);
    }
}

// Only a local folder and a single component are kept apart; anything else is joined once and
// kept whole, so the URL still comes out right.
TEST(FileItem, OtherFoldersAndNamesKeepTheJoinedUrl)
{
    struct Case {
        QUrl folder;
        const char* name;
        QUrl expected;
        const char* fileName;
    };
    const Case cases[] = {
        {QUrl(QStringLiteral("sftp://host/srv/data")), "a b.txt",
         QUrl(QStringLiteral("sftp://host/srv/data/a b.txt")), "a b.txt"},
        {QUrl(QStringLiteral("s3://bucket/")), "key.bin",
         QUrl(QStringLiteral("s3://bucket/key.bin")), "key.bin"},
        {QUrl::fromLocalFile(QStringLiteral("/data")), "sub/a.txt",
         QUrl::fromLocalFile(QStringLiteral("/data/sub/a.txt")), "a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toString().toStdString());
        FileItem item;
        item.setUrl(c.folder, QString::fromUtf8(c.name));
        EXPECT_EQ(item.url(), c.expected);
        EXPECT_EQ(item.urlFileName(), QString::fromUtf8(c.fileName));
        FileItem whole;
        whole.setUrl(c.expected);
        EXPECT_EQ(item, whole);
        EXPECT_EQ(qHash(item), qHash(whole));
    }
}
