/*
 * Checks that a scope opens access to a URL once however often it is asked, refuses an https URL
 * without holding it, and gives up everything in one releaseAll, which may be repeated.
 */
#include "Common/Utilities/SessionBookmarkScope.h"

#include "Infrastructure/Platform/ItemReference.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionBookmarkScope, HoldsEachURLOnceAndReleasesEverythingTogether)
{
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/srv/session-scope-test"));
    const QUrl refused(QStringLiteral("https://example.org/folder"));
    SessionBookmarkScope scope;
    EXPECT_TRUE(scope.startAccess(folder));
    // An already held URL also returns true, but adds no second access.
    EXPECT_TRUE(scope.startAccess(folder));
    EXPECT_EQ(ItemReference::openAccessCount(folder), 1);
    EXPECT_FALSE(scope.startAccess(refused));
    EXPECT_EQ(scope.heldURLs(), (QList<QUrl>{folder}));

    scope.releaseAll();
    scope.releaseAll();
    EXPECT_EQ(ItemReference::openAccessCount(folder), 0);
    EXPECT_TRUE(scope.heldURLs().isEmpty());

    // A released URL can be held again.
    EXPECT_TRUE(scope.startAccess(folder));
    EXPECT_EQ(ItemReference::openAccessCount(folder), 1);
}

} // namespace
