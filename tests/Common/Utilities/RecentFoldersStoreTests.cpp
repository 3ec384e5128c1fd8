#include "Common/Utilities/RecentFoldersStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(RecentFoldersStore, KeepsTheLastTenExistingFoldersNewestFirst)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString root = scratch->path();
    AppFolders::setRealHomeOverride(root + "/home");
    for (int i = 0; i < 12; ++i)
        QDir().mkpath(root + "/home/f" + QString::number(i));
    QDir().mkpath(root + "/outside");
    TestSupport::writeFile(root + "/home/file.txt");
    UserDefaults defaults(root + "/defaults.json");

    {
        RecentFoldersStore store(defaults);
        QSignalSpy changed(&store, &RecentFoldersStore::entriesChanged);
        store.record(QUrl::fromLocalFile(root + "/home/file.txt"));
        store.record(QUrl::fromLocalFile(root + "/home/missing"));
        store.record(QUrl("sftp://host/home"));
        EXPECT_EQ(changed.count(), 0);

        for (int i = 0; i < 12; ++i)
            store.record(QUrl::fromLocalFile(root + "/home/f" + QString::number(i)));
        store.record(QUrl::fromLocalFile(root + "/home/f5/../f9/"));
        store.record(QUrl::fromLocalFile(root + "/outside"));
        EXPECT_EQ(changed.count(), 14);
    }

    const RecentFoldersStore reloaded(defaults);
    QStringList paths;
    for (const RecentFolderEntry& entry : reloaded.entries())
        paths << entry.path.mid(root.size());
    EXPECT_EQ(paths, (QStringList{"/outside", "/home/f9", "/home/f11", "/home/f10", "/home/f8",
                                  "/home/f7", "/home/f6", "/home/f5", "/home/f4", "/home/f3"}));
    EXPECT_TRUE(reloaded.entries()[0].bookmark.has_value());
    EXPECT_FALSE(reloaded.entries()[1].bookmark.has_value());

    defaults.set(RecentFoldersStore::kDefaultsKey, "not base64 json");
    EXPECT_TRUE(RecentFoldersStore(defaults).entries().isEmpty());
    AppFolders::setRealHomeOverride({});
}

} // namespace
