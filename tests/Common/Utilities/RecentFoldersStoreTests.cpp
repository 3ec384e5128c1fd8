/*
 * Checks which folders the recent list accepts, how it orders and limits them, and what it loads
 * from UserDefaults. Stores are created one after another on the same defaults, so a later store
 * has to load what an earlier one saved. A list that cannot be decoded survives under a separate
 * key, which keptAside looks up in the defaults file itself.
 */
#include "Common/Utilities/RecentFoldersStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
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
        // A plain file, a missing path and a remote URL are no existing local folders, so none of
        // them changes the list or emits the signal.
        store.record(QUrl::fromLocalFile(root + "/home/file.txt"));
        store.record(QUrl::fromLocalFile(root + "/home/missing"));
        store.record(QUrl("sftp://host/home"));
        EXPECT_EQ(changed.count(), 0);

        for (int i = 0; i < 12; ++i)
            store.record(QUrl::fromLocalFile(root + "/home/f" + QString::number(i)));
        // The path is normalised before it is compared: f5/../f9/ is f9, so the existing entry
        // moves to the front and no duplicate appears.
        store.record(QUrl::fromLocalFile(root + "/home/f5/../f9/"));
        store.record(QUrl::fromLocalFile(root + "/outside"));
        // Twelve folders, the second visit to f9 and the outside folder make 14 changes.
        EXPECT_EQ(changed.count(), 14);
    }

    const RecentFoldersStore reloaded(defaults);
    QStringList paths;
    for (const RecentFolderEntry& entry : reloaded.entries())
        paths << entry.path.mid(root.size());
    // After the loop the list holds f11 down to f2. The second visit moves f9 to the front, still
    // ten entries, and recording the outside folder then pushes out f2.
    EXPECT_EQ(paths, (QStringList{"/outside", "/home/f9", "/home/f11", "/home/f10", "/home/f8",
                                  "/home/f7", "/home/f6", "/home/f5", "/home/f4", "/home/f3"}));
    // Only the folder outside the home carries a bookmark, and the bookmark survives the reload.
    EXPECT_TRUE(reloaded.entries()[0].bookmark.has_value());
    EXPECT_FALSE(reloaded.entries()[1].bookmark.has_value());

    AppFolders::setRealHomeOverride({});
}

// Earlier versions recorded the Trash as a recent folder; it is none.
TEST(RecentFoldersStore, TheTrashRecordedByEarlierVersionsIsLeftOut)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString trash = FreedesktopTrash().homeTrashPath();
    const QString kept = scratch->filePath("kept");
    // Both the Trash's files folder and a folder below it must go. The third path is never created
    // on disk, so loading keeps entries whose folder does not exist, unlike record.
    const QJsonArray stored{QJsonObject{{"path", trash + "/files"}},
                            QJsonObject{{"path", trash + "/files/Documents.2"}},
                            QJsonObject{{"path", kept}}};
    UserDefaults defaults(scratch->filePath("defaults.json"));
    defaults.setData(RecentFoldersStore::kDefaultsKey, QJsonDocument(stored).toJson());
    const RecentFoldersStore store(defaults);
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries().first().path, kept);
}

// The stored keys that hold a damaged list put aside, with what they hold.
QMap<QString, QVariant> keptAside(const QString& defaultsFile)
{
    // Reads the file and not a UserDefaults object, so the caller has to sync first.
    QFile file(defaultsFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    QMap<QString, QVariant> aside;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key().startsWith(RecentFoldersStore::kDefaultsKey + ".corrupt-"))
            aside.insert(it.key(), it.value().toVariant());
    }
    return aside;
}

TEST(RecentFoldersStore, ADamagedListIsPutAsideNotOverwrittenByTheNextVisit)
{
    const auto scratch = TestSupport::makeScratchDir();
    const QString folder = scratch->filePath("visited");
    QDir().mkpath(folder);
    const auto base64 = [](const QByteArray& json) { return QString::fromLatin1(json.toBase64()); };
    struct Case {
        const char* what;
        QVariant stored;
    };
    // Each case fails at another stage of decoding. In the third one the valid first entry does
    // not save the list: one bad entry makes the whole list damaged.
    const Case cases[] = {
        {"not Base64", QStringLiteral("not base64 json")},
        {"not JSON", base64("[{\"path\":\"/a\"")},
        {"an entry without a path", base64("[{\"path\":\"/a\"},{\"bookmark\":\"\"}]")},
        {"not a list", base64("{\"path\":\"/a\"}")},
        {"a number", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file for each case keeps the count of lists put aside at one.
        const QString file = scratch->filePath(QString::fromLatin1(c.what) + ".json");
        {
            // The block ends this object's life before the next one opens the same file, so the
            // damaged value is loaded from disk.
            UserDefaults defaults(file);
            defaults.set(RecentFoldersStore::kDefaultsKey, c.stored);
        }
        UserDefaults defaults(file);
        RecentFoldersStore store(defaults);
        EXPECT_TRUE(store.entries().isEmpty());
        store.record(QUrl::fromLocalFile(folder));
        defaults.sync();

        const QMap<QString, QVariant> aside = keptAside(file);
        ASSERT_EQ(aside.size(), 1);
        // The value is kept exactly as stored, even the number, which is no text at all.
        EXPECT_EQ(aside.first(), c.stored);
        ASSERT_EQ(RecentFoldersStore(defaults).entries().size(), 1);
        EXPECT_EQ(RecentFoldersStore(defaults).entries().constFirst().path, folder);
    }
}

} // namespace
