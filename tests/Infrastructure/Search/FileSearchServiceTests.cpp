#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Platform/SerialQueue.h"
#include "Infrastructure/Search/MetadataQuery.h"
#include "Infrastructure/Search/FileSearchService.h"

#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FileSearchServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        m_root = m_dir->path();
    }

    QString path(const QString& name) const { return QDir(m_root).filePath(name); }
    QUrl folderURL() const { return QUrl::fromLocalFile(m_root); }
    SearchScope here() const { return SearchScope::currentFolder(folderURL()); }

    void makeFiles(const QStringList& names)
    {
        for (const QString& name : names)
            TestSupport::writeFile(path(name));
    }

    // Writes the raw tag entries ("name\ncolour") of an item.
    void writeTags(const QString& name, const QStringList& entries)
    {
        ExtendedAttributes::set(path(name), ExtendedAttributes::userTagsName,
                                *PropertyList::encodeBinary(entries));
    }

    // Runs a request and waits until its results are published.
    void runAndWait(const QString& query, const SearchScope& scope,
                    const SearchFilters& filters = {}, bool useRegex = false)
    {
        engine.search(query, scope, filters, useRegex);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isSearching(); }, 20000));
    }

    QStringList foundNames() const
    {
        QStringList names;
        for (const FileItem& item : engine.results())
            names << item.name;
        return names;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    FileSearchService engine;
};

} // namespace

TEST_F(FileSearchServiceTest, NameSearchWalksTheTreeAndListsHitsByName)
{
    makeFiles({"b report.txt", "Report 10.pdf", "sub/Report 9.md", "sub/deeper/REPORT.odt",
               "notes.txt", ".hidden report", ".cache/report inside hidden", "sub/rèport.txt",
               "listed report"});
    TestSupport::writeFile(path(".hidden"), "listed report\n");
    runAndWait("  report ", here());
    // Standard name order: case ignored, digit runs by value; diacritics are ignored in matching.
    EXPECT_EQ(foundNames(), (QStringList{"b report.txt", "Report 9.md", "Report 10.pdf",
                                         "REPORT.odt", QString::fromUtf8("rèport.txt")}));
    EXPECT_EQ(engine.resultCount(), 5);
    EXPECT_FALSE(engine.isSearching());
}

TEST_F(FileSearchServiceTest, HoldsTheFirstThousandHitsButCountsThemAll)
{
    for (int index = 0; index < 2345; ++index)
        QFile(path(QStringLiteral("hit %1.txt").arg(index, 4, 10, QChar(u'0'))))
            .open(QIODevice::WriteOnly);
    runAndWait("hit", here());
    EXPECT_EQ(engine.resultCount(), 2345);
    ASSERT_EQ(engine.results().size(), 1000);
    EXPECT_EQ(engine.results().first().name, "hit 0000.txt");
    EXPECT_EQ(engine.results().last().name, "hit 0999.txt");
}

TEST_F(FileSearchServiceTest, FiltersNarrowByKindExtensionAndDate)
{
    makeFiles({"a.jpg", "b.PNG", "c.pdf", "d.txt", "e.xyz123", "sub/f.jpeg", "Photos/g.txt"});
    SearchFilters images;
    images.fileType = SearchKindFilter::images;
    runAndWait("", here(), images);
    EXPECT_EQ(foundNames(), (QStringList{"a.jpg", "b.PNG", "f.jpeg"}));

    SearchFilters folders;
    folders.fileType = SearchKindFilter::folders;
    runAndWait("", here(), folders);
    EXPECT_EQ(foundNames(), (QStringList{"Photos", "sub"}));

    SearchFilters extension;
    extension.fileType = SearchKindFilter::fileExtension;
    extension.fileExtension = " .JPG ";
    runAndWait("", here(), extension);
    EXPECT_EQ(foundNames(), (QStringList{"a.jpg", "f.jpeg"}));
    extension.fileExtension = "xyz123";
    runAndWait("", here(), extension);
    EXPECT_EQ(foundNames(), QStringList{"e.xyz123"});

    QFile old(path("d.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                QFileDevice::FileModificationTime));
    SearchFilters today;
    today.dateFilter = SearchDateFilter::today;
    runAndWait(".txt", here(), today);
    EXPECT_EQ(foundNames(), QStringList{"g.txt"});
    SearchFilters onDay;
    onDay.dateFilter = SearchDateFilter::onDate;
    onDay.dateOnDay = QDateTime::currentDateTime().addDays(-3);
    runAndWait(".txt", here(), onDay);
    EXPECT_EQ(foundNames(), QStringList{"d.txt"});
}

TEST_F(FileSearchServiceTest, RequestsForNothingAndInvalidPatternsEmptyTheResults)
{
    makeFiles({"a.txt"});
    runAndWait("a", here());
    ASSERT_EQ(engine.results().size(), 1);

    QSignalSpy searching(&engine, &FileSearchService::isSearchingChanged);
    engine.search("   ", here(), {}, false);
    EXPECT_TRUE(engine.results().isEmpty());
    EXPECT_EQ(engine.resultCount(), 0);
    EXPECT_TRUE(searching.isEmpty());

    runAndWait("a", here());
    engine.search("[", here(), {}, true);
    EXPECT_TRUE(engine.regexInvalid());
    EXPECT_TRUE(engine.results().isEmpty());
    EXPECT_FALSE(engine.isSearching());
    engine.search("", here(), {}, true);
    EXPECT_FALSE(engine.regexInvalid());
    EXPECT_FALSE(engine.isSearching());
}

TEST_F(FileSearchServiceTest, ExpressionScanMatchesVisibleNamesOnly)
{
    makeFiles({"Report.pdf", "old_REPORT", "notes.txt", ".report hidden", "sub/report 2.txt",
               "Tool.app/Contents/report inside.txt", "listed report", "Reporter.app/x"});
    TestSupport::writeFile(path(".hidden"), "listed report\n");
    runAndWait("report", here(), {}, true);
    EXPECT_EQ(foundNames(),
              (QStringList{"Report.pdf", "Reporter.app", "old_REPORT", "report 2.txt"}));
    EXPECT_EQ(engine.resultCount(), 4);

    runAndWait("sub/report", here(), {}, true);
    EXPECT_TRUE(engine.results().isEmpty());
}

TEST_F(FileSearchServiceTest, ExpressionWithAFilterMatchesTheQueryResultsByName)
{
    makeFiles({"apple.jpg", "Avocado.png", "banana.jpg", "a.txt", "sub/ant.gif"});
    SearchFilters images;
    images.fileType = SearchKindFilter::images;
    runAndWait("^a", here(), images, true);
    EXPECT_EQ(foundNames(), (QStringList{"ant.gif", "apple.jpg", "Avocado.png"}));
    EXPECT_EQ(engine.resultCount(), 3);
}

TEST_F(FileSearchServiceTest, ScanLimitsBoundWhatIsExaminedAndHeld)
{
    makeFiles({"m1", "m2", "m3", "m4", "a5", "m6", "m7"});
    const FileSearchService::ScanResult scan =
        FileSearchService::scanFolder(folderURL(), QRegularExpression("^m"), 5, 2);
    EXPECT_EQ(scan.matchCount, 4);
    ASSERT_EQ(scan.results.size(), 2);
    EXPECT_EQ(scan.results.at(1).name, "m2");
    EXPECT_EQ(FileSearchService::scanFolder(QUrl::fromLocalFile(path("missing")),
                                                 QRegularExpression("m"), 5, 2)
                  .matchCount,
              0);
}

TEST_F(FileSearchServiceTest, ClosingDuringAScanLeavesNothingBehind)
{
    makeFiles({"report.txt"});
    // Holds the shared scan queue so the scan below waits behind it.
    std::atomic<bool> release = false;
    FileSearchService::scanQueue().async([&] {
        while (!release)
            QThread::msleep(1);
    });
    engine.search("report", here(), {}, true);
    EXPECT_TRUE(engine.isSearching());
    engine.clearResults();
    release = true;
    FileSearchService::scanQueue().drain();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(engine.results().isEmpty());
    EXPECT_FALSE(engine.isSearching());
}

TEST_F(FileSearchServiceTest, ARepeatedPatternDropsTheOlderScan)
{
    makeFiles({"report.txt"});
    std::atomic<bool> releaseFirst = false;
    std::atomic<bool> secondHeld = false;
    std::atomic<bool> releaseSecond = false;
    SerialQueue& queue = FileSearchService::scanQueue();
    queue.async([&] {
        while (!releaseFirst)
            QThread::msleep(1);
    });
    engine.search("report", here(), {}, true);
    queue.async([&] {
        secondHeld = true;
        while (!releaseSecond)
            QThread::msleep(1);
    });
    engine.search("report", here(), {}, true);

    releaseFirst = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondHeld.load(); }, 10000));
    QTest::qWait(50);
    // The first scan has finished, but its expression object is no longer the engine's.
    EXPECT_TRUE(engine.results().isEmpty());
    EXPECT_TRUE(engine.isSearching());

    releaseSecond = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.isSearching(); }, 10000));
    EXPECT_EQ(foundNames(), QStringList{"report.txt"});
}

TEST_F(FileSearchServiceTest, TagSearchesMatchColoursAndNames)
{
    if (!TestSupport::supportsUserXattrs(m_root))
        GTEST_SKIP() << "no user extended attributes here";
    makeFiles({"standard red", "custom red", "reddish green", "project", "untagged", "sub/mine"});
    writeTags("standard red", {"Red\n6"});
    writeTags("custom red", {"Crimson\n6"});
    writeTags("reddish green", {"Redish\n2"});
    writeTags("project", {"Project"});
    writeTags("sub/mine", {"my proj\n3"});

    runAndWait("tag:red", here());
    EXPECT_EQ(foundNames(), (QStringList{"custom red", "standard red"}));
    runAndWait("TAG: proj ", here(), {}, true);
    EXPECT_EQ(foundNames(), (QStringList{"project", "mine"}));
    EXPECT_FALSE(engine.regexInvalid());
    runAndWait("tag:+3", here());
    EXPECT_EQ(foundNames(), QStringList{"mine"});

    engine.setAllMacScopes({m_root});
    runAndWait("tag:PURPLE", SearchScope::allMac());
    EXPECT_EQ(foundNames(), QStringList{"mine"});
    ExtendedAttributes::remove(path("sub/mine"), ExtendedAttributes::userTagsName);
    runAndWait("tag:purple", SearchScope::allMac());
    EXPECT_TRUE(foundNames().isEmpty());
    EXPECT_EQ(engine.resultCount(), 0);
}

TEST_F(FileSearchServiceTest, TagAloneIsANameSearch)
{
    makeFiles({"tag:notes", "other"});
    runAndWait("tag:  ", here());
    EXPECT_EQ(foundNames(), QStringList{"tag:notes"});
}

TEST(MetadataQueryTest, KeepsTheFirstHitsInNameOrderAndStopsWhenCancelled)
{
    auto dir = TestSupport::makeScratchDir();
    for (const char* name : {"c", "a/b", "a/d/e", "f", ".g/h"})
        TestSupport::writeFile(QDir(dir->path()).filePath(name));
    std::atomic<bool> cancelled = false;
    const MetadataQuery::Gathered gathered = MetadataQuery::gather(
        {dir->path()}, MetadataPredicate::contentTypeTreeEquals("public.data"), 2, cancelled);
    EXPECT_EQ(gathered.hitCount, 4);
    ASSERT_EQ(gathered.firstHits.size(), 2u);
    EXPECT_EQ(gathered.firstHits[0].displayName, "b");
    EXPECT_EQ(gathered.firstHits[1].displayName, "c");

    cancelled = true;
    EXPECT_EQ(MetadataQuery::gather({dir->path()}, MetadataPredicate::hasUserTags(), 2, cancelled)
                  .hitCount,
              0);
}

// Both walks enter folders whose names are not UTF-8, and every hit names the item's real bytes.
TEST_F(FileSearchServiceTest, EveryNameIsFoundInsideFoldersWhoseNamesAreNotText)
{
    const QByteArray folder = ByteNames::bytes(m_root) + "/dir \xE9\x80";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    QSet<QByteArray> expected;
    for (const ByteNames::Name& name : ByteNames::table()) {
        const QByteArray hit = "hit" + name.bytes.left(252);
        ASSERT_TRUE(ByteNames::writeRaw(folder + '/' + hit, "x"));
        expected.insert(folder + '/' + hit);
    }
    for (const bool useRegex : {false, true}) {
        SCOPED_TRACE(useRegex ? "expression scan" : "name search");
        runAndWait("hit", here(), {}, useRegex);
        QSet<QByteArray> found;
        for (const FileItem& item : engine.results()) {
            found.insert(ByteNames::bytes(item.localPath()));
            EXPECT_EQ(ByteNames::readRaw(ByteNames::bytes(item.localPath())), "x");
        }
        EXPECT_EQ(found, expected);
    }
    ByteNames::removeTree(folder);
}
