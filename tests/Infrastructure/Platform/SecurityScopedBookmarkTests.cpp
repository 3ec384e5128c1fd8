#include "Infrastructure/Platform/BookmarkError.h"
#include "Infrastructure/Platform/SecurityScopedBookmark.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Scope = SecurityScopedBookmark::Scope;

BookmarkError::Case failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const BookmarkError& error) {
        return error.errorCase();
    }
    ADD_FAILURE() << "no BookmarkError";
    return BookmarkError::Case::malformedData;
}

TEST(SecurityScopedBookmark, ResolvesByPathAndNoticesAReplacedItem)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString path = scratch->path() + "/volume/folder";
    QDir().mkpath(path);
    const QUrl url = QUrl::fromLocalFile(path + "/");

    const QByteArray scoped = SecurityScopedBookmark::create(url, Scope::securityScoped);
    const auto resolution = SecurityScopedBookmark::resolve(scoped, Scope::securityScoped);
    EXPECT_EQ(resolution.url, QUrl::fromLocalFile(path));
    EXPECT_FALSE(resolution.isStale);

    const QByteArray plain = SecurityScopedBookmark::create(url, Scope::none);
    EXPECT_EQ(failureOf([&] { SecurityScopedBookmark::resolve(plain, Scope::securityScoped); }),
              BookmarkError::Case::scopeMissing);
    EXPECT_EQ(SecurityScopedBookmark::resolve(plain, Scope::none).url, QUrl::fromLocalFile(path));

    // Another folder at the same path is found, but as stale; no folder at all is an error.
    // The old folder stays (renamed aside) so its inode cannot be reused by the new one.
    ASSERT_TRUE(QDir().rename(path, scratch->path() + "/volume/aside"));
    EXPECT_EQ(failureOf([&] { SecurityScopedBookmark::resolve(scoped, Scope::none); }),
              BookmarkError::Case::itemNotFound);
    QDir().mkpath(path);
    EXPECT_TRUE(SecurityScopedBookmark::resolve(scoped, Scope::none).isStale);
}

TEST(SecurityScopedBookmark, RefusesWhatItCannotBookmarkOrRead)
{
    EXPECT_EQ(failureOf([] {
                  SecurityScopedBookmark::create(QUrl("https://example.com/x"), Scope::none);
              }),
              BookmarkError::Case::notLocalFile);
    EXPECT_EQ(failureOf([] {
                  SecurityScopedBookmark::create(QUrl::fromLocalFile("/no/such/item"), Scope::none);
              }),
              BookmarkError::Case::itemNotFound);
    const QByteArray valid = SecurityScopedBookmark::create(QUrl::fromLocalFile("/"), Scope::none);
    for (const QByteArray& data : {QByteArray(), QByteArray("garbage"), valid.left(10)}) {
        EXPECT_EQ(failureOf([&] { SecurityScopedBookmark::resolve(data, Scope::none); }),
                  BookmarkError::Case::malformedData);
    }
}

TEST(SecurityScopedBookmark, AccessesAreCountedPerPath)
{
    const QUrl url = QUrl::fromLocalFile("/tmp/../var");
    EXPECT_TRUE(SecurityScopedBookmark::startAccessing(url));
    EXPECT_TRUE(SecurityScopedBookmark::startAccessing(QUrl::fromLocalFile("/var")));
    EXPECT_EQ(SecurityScopedBookmark::openAccessCount(url), 2);
    SecurityScopedBookmark::stopAccessing(url);
    SecurityScopedBookmark::stopAccessing(url);
    SecurityScopedBookmark::stopAccessing(url); // one too many changes nothing
    EXPECT_EQ(SecurityScopedBookmark::openAccessCount(url), 0);
    EXPECT_FALSE(SecurityScopedBookmark::startAccessing(QUrl("https://example.com")));
}

} // namespace
