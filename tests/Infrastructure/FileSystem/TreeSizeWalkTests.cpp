#include "Infrastructure/FileSystem/TreeSizeWalk.h"

#include "Support/ByteNames.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Every thread count gives the same total over a tree that is wide, deeper than the folders a
// thread keeps open, and named in bytes that are not UTF-8.
TEST(TreeSizeWalk, EveryThreadCountSumsWideDeepAndByteNamedTrees)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QByteArray root = ByteNames::bytes(scratch->path()) + "/tree";
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    qint64 expected = 0;
    for (int i = 0; i < 40; ++i) {
        const QByteArray wide = root + "/w\xE9" + QByteArray::number(i);
        ASSERT_EQ(::mkdir(wide.constData(), 0755), 0);
        for (int j = 0; j < 5; ++j) {
            ASSERT_TRUE(ByteNames::writeRaw(wide + "/f" + QByteArray::number(j), QByteArray(i + j, 'x')));
            expected += i + j;
        }
    }
    QByteArray deep = root;
    for (int level = 0; level < 3 * TreeSizeWalk::kHeldLevels; ++level) {
        deep += "/d\x80";
        ASSERT_EQ(::mkdir(deep.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(deep + "/leaf", "abc"));
        expected += 3;
    }
    const std::function<bool()> never = [] { return false; };
    for (const int threads : {1, 2, 4, 8}) {
        EXPECT_EQ(TreeSizeWalk::sum(root, never, threads), expected) << threads;
    }
    // Cancelled at once, a walk stops with what it had.
    EXPECT_EQ(TreeSizeWalk::sum(root, [] { return true; }, 4), 0);
    ByteNames::removeTree(root);
}
