/*
 * Checks how resolvedURL treats folders inside and outside the overridden home: an outside entry
 * opens an access that the store keeps on its stack, an inside entry is resolved from its path
 * alone. Open accesses are capped, and they belong to the store, not to the entry.
 */
#include "Common/Utilities/RecentFoldersStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(RecentFoldersStoreAccess, OutsideHomeOpensWithBoundedAccessInsideByPath)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString root = scratch->path();
    AppFolders::setRealHomeOverride(root + "/home");
    QDir().mkpath(root + "/home/in");
    QDir().mkpath(root + "/outside");
    UserDefaults defaults(root + "/defaults.json");
    const QUrl outside = QUrl::fromLocalFile(root + "/outside");
    {
        RecentFoldersStore store(defaults);
        store.record(QUrl::fromLocalFile(root + "/home/in"));
        store.record(outside);
        // The newest entry comes first, so the folder recorded last is at index 0. Both entries
        // are copies and stay usable while the list changes.
        const RecentFolderEntry outsideEntry = store.entries().at(0);
        const RecentFolderEntry insideEntry = store.entries().at(1);
        EXPECT_FALSE(insideEntry.bookmark.has_value());
        EXPECT_EQ(store.resolvedURL(insideEntry), QUrl::fromLocalFile(root + "/home/in"));
        EXPECT_TRUE(store.scopeStack().isEmpty());

        // One call more than the cap: the URL is still returned, but neither the stack nor the
        // open count grows past kMaxAccesses.
        for (int i = 0; i < RecentFoldersStore::kMaxAccesses + 1; ++i)
            EXPECT_EQ(store.resolvedURL(outsideEntry), outside);
        EXPECT_EQ(store.scopeStack().size(), RecentFoldersStore::kMaxAccesses);
        EXPECT_EQ(ItemReference::openAccessCount(outside),
                  RecentFoldersStore::kMaxAccesses);

        QSignalSpy changed(&store, &RecentFoldersStore::entriesChanged);
        store.remove(outsideEntry);
        EXPECT_EQ(store.entries().size(), 1);
        store.clear();
        EXPECT_TRUE(store.entries().isEmpty());
        // One signal for remove and one for clear.
        EXPECT_EQ(changed.count(), 2);
        EXPECT_EQ(defaults.data(RecentFoldersStore::kDefaultsKey), QByteArray("[]"));
        // Removing entries stops no access; destroying the store stops all of them.
        EXPECT_EQ(ItemReference::openAccessCount(outside),
                  RecentFoldersStore::kMaxAccesses);
    }
    EXPECT_EQ(ItemReference::openAccessCount(outside), 0);
    AppFolders::setRealHomeOverride({});
}

} // namespace
