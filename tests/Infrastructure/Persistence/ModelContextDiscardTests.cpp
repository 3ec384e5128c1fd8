/*
 * Checks that discarding works per object and leaves other pending work in the same context alone.
 * Three tabs are saved first to give them a stored state, then a removal, an edit and several
 * inserts are discarded by name while a change to another tab stays pending. A final save shows
 * that this change survived.
 */
#include "Infrastructure/Persistence/ObjectStore.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/TabSession.h"

#include "Support/TestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

TabSession* tabAt(ModelContext& context, const QString& path)
{
    return context.insert(std::make_unique<TabSession>("left", 0, path, std::nullopt,
                                                       FileListViewMode::list, 64, false));
}

TEST(ModelContextDiscard, TakesBackOnlyTheGivenObjectsChanges)
{
    const auto dir = TestSupport::makeScratchDir();
    const auto store = ObjectStore::open(dir->filePath("Tessaplume.sqlite"));
    ModelContext& context = store->mainContext();
    TabSession* kept = tabAt(context, "/kept");
    TabSession* removed = tabAt(context, "/removed");
    TabSession* changed = tabAt(context, "/changed");
    context.save();

    // One operation's changes, and another's pending beside them.
    context.remove(removed);
    changed->setUrlPath("/changed/again");
    // Discarding an insert may destroy the object, so these are held by QPointer rather than by a
    // bare pointer.
    QPointer<TabSession> inserted = tabAt(context, "/inserted");
    auto* group = context.insert(std::make_unique<BookmarkFolder>("G", 0, nullptr, std::nullopt));
    QPointer<BookmarkFolder> child =
        context.insert(std::make_unique<BookmarkFolder>("C", 0, group, std::nullopt));
    kept->setIndex(7);

    // The tab "kept" is left out on purpose; its new index must outlive this call.
    context.discardChanges({removed, changed, inserted.data(), group, child.data()});

    QStringList paths;
    for (const TabSession* record : context.fetch<TabSession>())
        paths << record->urlPath();
    paths.sort();
    // "/removed" is back, "/changed" has its saved path again and "/inserted" is gone.
    EXPECT_EQ(paths, (QStringList{"/changed", "/kept", "/removed"}));
    EXPECT_TRUE(context.fetch<BookmarkFolder>().isEmpty());
    EXPECT_TRUE(context.hasChanges()); // the other operation's change is still pending
    context.save();
    EXPECT_FALSE(context.hasChanges());
    EXPECT_EQ(kept->index(), 7);
}

} // namespace
