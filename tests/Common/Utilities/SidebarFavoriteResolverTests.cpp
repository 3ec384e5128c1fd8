/*
 * Checks how a resolver turns sidebar favourites into folder URLs, and when it opens and closes
 * access scopes for them. The fixture makes a scratch tree with a home folder and a folder beside
 * it, and points the app at that home, so a test can choose a path that needs a scope or one that
 * does not. Answers are compared as local paths, while scopes are counted both on the resolver and
 * per URL on ItemReference.
 */
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SidebarFavoriteResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TestSupport::makeScratchDir();
        home = dir->filePath(QStringLiteral("home"));
        outside = dir->filePath(QStringLiteral("outside"));
        QDir().mkpath(home + QStringLiteral("/Projects"));
        QDir().mkpath(outside);
        // Set through a static call, so it outlives the fixture object; TearDown clears it to keep
        // this scratch home out of later tests.
        AppFolders::setRealHomeOverride(home);
    }
    void TearDown() override { AppFolders::setRealHomeOverride({}); }

    std::unique_ptr<SidebarFavorite> custom(const QString& path, bool bookmark = true)
    {
        const QUrl url = QUrl::fromLocalFile(path);
        std::optional<QByteArray> data;
        if (bookmark)
            data = ItemReference::createPreferringScope(url);
        return std::make_unique<SidebarFavorite>(url, SidebarFavoriteKind::custom, std::nullopt,
                                                 data, 0);
    }

    // mkpath also succeeds on an existing folder, so calling this again with the same index just
    // gives the same path back.
    QString outsideFolder(int index)
    {
        const QString path = outside + QStringLiteral("/f%1").arg(index);
        QDir().mkpath(path);
        return path;
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString home;
    QString outside;
};

TEST_F(SidebarFavoriteResolverTest, StandardKindsIgnoreStoredPathAndTakeNoScope)
{
    // The stored path is a real folder outside home, so a resolver that used it would fail both
    // comparisons below.
    SidebarFavorite documents(QUrl::fromLocalFile(outside), SidebarFavoriteKind::documents,
                              std::nullopt, std::nullopt, 0);
    SidebarFavoriteResolver resolver;
    const QString expected = SystemFolderURLs::realHomePath() + QStringLiteral("/Documents");
    EXPECT_EQ(resolver.displayURL(documents)->toLocalFile(), expected);
    EXPECT_EQ(resolver.startAccess(documents)->toLocalFile(), expected);
    EXPECT_EQ(resolver.openScopeCount(), 0);
    EXPECT_FALSE(SidebarFavoriteResolver::systemURL(SidebarFavoriteKind::custom));
}

TEST_F(SidebarFavoriteResolverTest, CustomFallsBackToPathAndCachesTheAnswer)
{
    const QString moved = outsideFolder(1);
    auto favorite = custom(moved);
    // These bytes are no bookmark, which leaves the stored path as the source of the answer.
    favorite->setBookmarkData(QByteArray("garbage"));
    favorite->setKindRaw(QStringLiteral("Custom")); // an unknown kind text counts as custom
    SidebarFavoriteResolver resolver;
    EXPECT_EQ(resolver.displayURL(*favorite)->toLocalFile(), moved);

    // Cached: a changed path is not seen until the favourite is invalidated.
    favorite->setPathString(outsideFolder(2));
    EXPECT_EQ(resolver.displayURL(*favorite)->toLocalFile(), moved);
    resolver.invalidate(*favorite);
    EXPECT_EQ(resolver.displayURL(*favorite)->toLocalFile(), outsideFolder(2));
}

TEST_F(SidebarFavoriteResolverTest, HomeFolderFavouritesNeedNoScope)
{
    // The link lies outside home but points into it, so the decision has to rest on the link's
    // target, not on the path text.
    QFile::link(home + QStringLiteral("/Projects"), outside + QStringLiteral("/projects-link"));
    SidebarFavoriteResolver resolver;
    for (const QString& path :
         {home + QStringLiteral("/Projects"), outside + QStringLiteral("/projects-link")}) {
        auto favorite = custom(path);
        EXPECT_TRUE(resolver.startAccess(*favorite));
    }
    EXPECT_EQ(resolver.openScopeCount(), 0);
}

TEST_F(SidebarFavoriteResolverTest, ScopesOpenOncePerFavouriteAndEvictLeastRecentlyUsed)
{
    std::vector<std::unique_ptr<SidebarFavorite>> favorites;
    // Runs to the limit inclusive, which gives one favourite more than may be open at once.
    for (int i = 0; i <= SidebarFavoriteResolver::kScopeLimit; ++i)
        favorites.push_back(custom(outsideFolder(i)));
    const QUrl first = QUrl::fromLocalFile(outsideFolder(0));
    const QUrl second = QUrl::fromLocalFile(outsideFolder(1));
    {
        SidebarFavoriteResolver resolver;
        resolver.startAccess(*favorites[0]);
        resolver.startAccess(*favorites[0]);
        EXPECT_EQ(resolver.openScopeCount(), 1);
        EXPECT_EQ(ItemReference::openAccessCount(first), 1);

        for (int i = 1; i < SidebarFavoriteResolver::kScopeLimit; ++i)
            resolver.startAccess(*favorites[i]);
        // With a limit of 3 the order of use goes from 0,1,2 to 1,2,0, so starting favourite 3
        // closes favourite 1.
        resolver.startAccess(*favorites[0]); // now the most recently used
        resolver.startAccess(*favorites[SidebarFavoriteResolver::kScopeLimit]);
        EXPECT_EQ(resolver.openScopeCount(), SidebarFavoriteResolver::kScopeLimit);
        EXPECT_EQ(ItemReference::openAccessCount(first), 1);
        EXPECT_EQ(ItemReference::openAccessCount(second), 0);

        resolver.invalidate(*favorites[0]);
        EXPECT_EQ(ItemReference::openAccessCount(first), 0);
        // A second invalidate finds nothing to close, so the count drops by one in total.
        resolver.invalidate(*favorites[0]);
        EXPECT_EQ(resolver.openScopeCount(), SidebarFavoriteResolver::kScopeLimit - 1);
    }
    // The resolver is gone here, and its destructor must have closed the scopes that were still
    // open.
    for (int i = 0; i <= SidebarFavoriteResolver::kScopeLimit; ++i)
        EXPECT_EQ(ItemReference::openAccessCount(QUrl::fromLocalFile(outsideFolder(i))),
                  0);
}

} // namespace
