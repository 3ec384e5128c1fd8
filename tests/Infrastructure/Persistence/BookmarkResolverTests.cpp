/*
 * Checks how bookmark entries become URLs and how access to them is opened, capped and given back.
 * Real files in a scratch folder are wrapped in an ItemReference, stored in a BookmarkItem and
 * passed to one resolver. The results are read from the resolver's access order and from the count
 * of open accesses that ItemReference reports per URL. The home folder override outlives a
 * fixture, so it is set before each test and cleared after it.
 */
#include "Infrastructure/Persistence/BookmarkResolver.h"

#include "Domain/Models/BookmarkItem.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"

#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class BookmarkResolverTest : public ::testing::Test {
protected:
    // Every entry lies outside the home folder unless a test says otherwise.
    void SetUp() override { AppFolders::setRealHomeOverride(m_home.path()); }
    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    std::unique_ptr<BookmarkItem> entry(const QString& name)
    {
        // The file is written before the reference is made from its path, so the bookmark
        // describes an existing file.
        const QString path = m_dir->filePath(name);
        TestSupport::writeFile(path);
        return std::make_unique<BookmarkItem>(
            name,
            ItemReference::create(QUrl::fromLocalFile(path),
                                           ItemReference::Scope::withAccess),
            0, nullptr, false);
    }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(m_dir->filePath(name)); }

    QTemporaryDir m_home;
    // Members are destroyed in reverse order, so the resolver goes before the folder that holds
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    BookmarkResolver m_resolver;
};

TEST_F(BookmarkResolverTest, FailuresAreCachedUntilInvalidated)
{
    BookmarkItem item("later",
                      ItemReference::create(QUrl::fromLocalFile(m_dir->path()),
                                                     ItemReference::Scope::none),
                      0, nullptr, false);
    item.setBookmarkData("not a bookmark");
    EXPECT_FALSE(m_resolver.resolve(item).isResolved());
    // New data alone does not clear the cached result; the next resolve still fails until
    // invalidate is called.
    item.setBookmarkData(ItemReference::create(QUrl::fromLocalFile(m_dir->path()),
                                                        ItemReference::Scope::none));
    EXPECT_FALSE(m_resolver.resolve(item).isResolved()); // still the cached failure
    m_resolver.invalidate(item);
    // A plain bookmark resolves through the fallback without access.
    EXPECT_EQ(m_resolver.resolve(item).url, QUrl::fromLocalFile(m_dir->path()));
    EXPECT_EQ(m_resolver.startAccess(item), QUrl::fromLocalFile(m_dir->path()));
    m_resolver.releaseAll();
    // The failure expected next shows that the earlier success is not served again after
    // releaseAll, even without an invalidate.
    item.setBookmarkData("not a bookmark");
    EXPECT_FALSE(m_resolver.resolve(item).isResolved());
}

TEST_F(BookmarkResolverTest, StaleBookmarkIsRenewedOnceOnALaterTurn)
{
    auto item = entry("doc");
    // Replace the file by another one: same path, another identity.
    TestSupport::writeFile(m_dir->filePath("doc.new"), "new");
    // QFile::rename does not overwrite, so the old file has to go first. Both files existed side
    // by side until here, so they cannot share an identity.
    QFile::remove(m_dir->filePath("doc"));
    QFile::rename(m_dir->filePath("doc.new"), m_dir->filePath("doc"));
    const QByteArray old = item->bookmarkData();

    EXPECT_EQ(m_resolver.resolve(*item).url, url("doc"));
    // Dropping the cached result makes the second resolve meet the stale bookmark again while the
    // first renewal is still waiting.
    m_resolver.invalidate(*item);
    EXPECT_EQ(m_resolver.resolve(*item).url, url("doc")); // second resolve before the renewal
    EXPECT_EQ(item->bookmarkData(), old);
    // The renewal waits for the event loop, so the entry keeps its old bytes up to this call.
    QCoreApplication::processEvents();
    EXPECT_NE(item->bookmarkData(), old);
    EXPECT_FALSE(ItemReference::resolve(item->bookmarkData(),
                                                 ItemReference::Scope::withAccess)
                     .isStale);
}

TEST_F(BookmarkResolverTest, AccessIsStartedOnceAndBoundedLeastRecentlyUsedFirst)
{
    std::vector<std::unique_ptr<BookmarkItem>> items;
    // One entry more than the resolver may hold open, so the last one forces an eviction.
    for (int index = 0; index < BookmarkResolver::kMaxAccesses + 1; ++index)
        items.push_back(entry(QStringLiteral("f%1").arg(index)));

    EXPECT_EQ(m_resolver.startAccess(*items[0]), url("f0"));
    EXPECT_EQ(m_resolver.startAccess(*items[0]), url("f0"));
    EXPECT_EQ(ItemReference::openAccessCount(url("f0")), 1);

    // Together with f0 this fills the limit exactly, and nothing is evicted yet.
    for (int index = 1; index < BookmarkResolver::kMaxAccesses; ++index)
        m_resolver.startAccess(*items[index]);
    m_resolver.startAccess(*items[0]); // f0 becomes the newest; f1 the oldest
    m_resolver.startAccess(*items.back());
    EXPECT_EQ(m_resolver.accessOrder().size(), BookmarkResolver::kMaxAccesses);
    EXPECT_EQ(ItemReference::openAccessCount(url("f1")), 0);
    EXPECT_EQ(ItemReference::openAccessCount(url("f0")), 1);

    // Invalidating an entry also closes its access, not just its cached URL.
    m_resolver.invalidate(*items[0]);
    EXPECT_EQ(ItemReference::openAccessCount(url("f0")), 0);
    m_resolver.releaseAll();
    EXPECT_TRUE(m_resolver.accessOrder().isEmpty());
    EXPECT_EQ(ItemReference::openAccessCount(url("f2")), 0);
}

TEST_F(BookmarkResolverTest, EntriesInsideHomeNeedNoAccess)
{
    // Replaces the home set in SetUp, so files in the scratch folder now count as inside home.
    AppFolders::setRealHomeOverride(m_dir->path());
    auto item = entry("home-doc");
    EXPECT_EQ(m_resolver.startAccess(*item), url("home-doc"));
    EXPECT_TRUE(m_resolver.accessOrder().isEmpty());
    EXPECT_EQ(ItemReference::openAccessCount(url("home-doc")), 0);
}

} // namespace
