#include "Infrastructure/Platform/BookmarkError.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Scope = ItemReference::Scope;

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

TEST(ItemReference, ResolvesByPathAndNoticesAReplacedItem)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString path = scratch->path() + "/volume/folder";
    QDir().mkpath(path);
    const QUrl url = QUrl::fromLocalFile(path + "/");

    const QByteArray scoped = ItemReference::create(url, Scope::withAccess);
    const auto resolution = ItemReference::resolve(scoped, Scope::withAccess);
    EXPECT_EQ(resolution.url, QUrl::fromLocalFile(path));
    EXPECT_FALSE(resolution.isStale);

    const QByteArray plain = ItemReference::create(url, Scope::none);
    EXPECT_EQ(failureOf([&] { ItemReference::resolve(plain, Scope::withAccess); }),
              BookmarkError::Case::scopeMissing);
    EXPECT_EQ(ItemReference::resolve(plain, Scope::none).url, QUrl::fromLocalFile(path));

    // Another folder at the same path is found, but as stale; no folder at all is an error.
    // The old folder stays (renamed aside) so its inode cannot be reused by the new one.
    ASSERT_TRUE(QDir().rename(path, scratch->path() + "/volume/aside"));
    EXPECT_EQ(failureOf([&] { ItemReference::resolve(scoped, Scope::none); }),
              BookmarkError::Case::itemNotFound);
    QDir().mkpath(path);
    EXPECT_TRUE(ItemReference::resolve(scoped, Scope::none).isStale);
}

TEST(ItemReference, RefusesWhatItCannotBookmarkOrRead)
{
    EXPECT_EQ(failureOf([] {
                  ItemReference::create(QUrl("https://example.com/x"), Scope::none);
              }),
              BookmarkError::Case::notLocalFile);
    EXPECT_EQ(failureOf([] {
                  ItemReference::create(QUrl::fromLocalFile("/no/such/item"), Scope::none);
              }),
              BookmarkError::Case::itemNotFound);
    const QByteArray valid = ItemReference::create(QUrl::fromLocalFile("/"), Scope::none);
    for (const QByteArray& data : {QByteArray(), QByteArray("garbage"), valid.left(10)}) {
        EXPECT_EQ(failureOf([&] { ItemReference::resolve(data, Scope::none); }),
                  BookmarkError::Case::malformedData);
    }
}

TEST(ItemReference, AccessesAreCountedPerPath)
{
    const QUrl url = QUrl::fromLocalFile("/tmp/../var");
    EXPECT_TRUE(ItemReference::startAccessing(url));
    EXPECT_TRUE(ItemReference::startAccessing(QUrl::fromLocalFile("/var")));
    EXPECT_EQ(ItemReference::openAccessCount(url), 2);
    ItemReference::stopAccessing(url);
    ItemReference::stopAccessing(url);
    ItemReference::stopAccessing(url); // one too many changes nothing
    EXPECT_EQ(ItemReference::openAccessCount(url), 0);
    EXPECT_FALSE(ItemReference::startAccessing(QUrl("https://example.com")));
}

} // namespace
