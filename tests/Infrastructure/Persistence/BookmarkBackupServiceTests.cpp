#include "Infrastructure/Persistence/BookmarkBackupService.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Infrastructure/Persistence/ObjectStore.h"

#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class BookmarkBackupServiceTest : public ::testing::Test {
protected:
    ModelContext& context() { return m_store->mainContext(); }
    QJsonObject writtenFile()
    {
        QFile file(m_service.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    void writeBackup(const QByteArray& json) { TestSupport::writeFile(m_service.filePath(), json); }
    QStringList rootGroupNames()
    {
        QStringList names;
        for (const BookmarkFolder* folder : context().fetch<BookmarkFolder>())
            if (!folder->parentFolder())
                names << folder->name();
        return names;
    }

    std::unique_ptr<QTemporaryDir> m_dir = TestSupport::makeScratchDir();
    std::unique_ptr<ObjectStore> m_store = ObjectStore::open(m_dir->filePath("store.sqlite"));
    BookmarkBackupService m_service{m_dir->filePath("Tessaplume/bookmarks.json")};
};

TEST_F(BookmarkBackupServiceTest, EmptyStoreWritesEmptyListsInSortedPrettyForm)
{
    m_service.backup(context()).waitForFinished();
    QFile file(m_service.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("{\n  \"exportedAt\" : \"")) << text.constData();
    EXPECT_TRUE(text.endsWith(
        "\"favorites\" : [],\n  \"folders\" : [],\n  \"items\" : [],\n  \"version\" : 1\n}"))
        << text.constData();
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    EXPECT_TRUE(root.value("favorites").toArray().isEmpty());
    EXPECT_TRUE(root.value("folders").toArray().isEmpty());
}

TEST_F(BookmarkBackupServiceTest, RoundTripRestoresTheDeckAndCustomFavouritesOnly)
{
    const QUuid workspace = QUuid::createUuid();
    auto* outer =
        context().insert(std::make_unique<BookmarkFolder>("Outer", 3, nullptr, workspace));
    outer->setIconSymbol("star.fill");
    auto* inner =
        context().insert(std::make_unique<BookmarkFolder>("Inner", 0, outer, std::nullopt));
    context().insert(std::make_unique<BookmarkItem>("doc/a", "bm", 7, inner, false));
    context().insert(std::make_unique<BookmarkItem>("", QByteArray(), 1, inner, true));
    context().insert(std::make_unique<SidebarFavorite>(
        QUrl::fromLocalFile("/data/x"), SidebarFavoriteKind::custom, "X", std::nullopt, 2));
    context().insert(std::make_unique<SidebarFavorite>(QUrl::fromLocalFile("/home/u/Desktop"),
                                                       SidebarFavoriteKind::desktop, std::nullopt,
                                                       std::nullopt, 0));
    context().save();
    const QUuid outerID = outer->id();
    m_service.backup(context()).waitForFinished();

    const QJsonObject root = writtenFile();
    EXPECT_EQ(root.value("favorites").toArray().size(), 2);
    for (const QJsonValue& favorite : root.value("favorites").toArray())
        EXPECT_FALSE(favorite.toObject().contains("bookmarkData"));
    QJsonObject outerRecord;
    for (const QJsonValue& folder : root.value("folders").toArray())
        if (folder.toObject().value("name") == "Outer")
            outerRecord = folder.toObject();
    EXPECT_FALSE(outerRecord.contains("parentID"));
    EXPECT_EQ(outerRecord.value("workspaceID").toString(),
              workspace.toString(QUuid::WithoutBraces).toUpper());

    const auto other = ObjectStore::open(m_dir->filePath("other.sqlite"));
    ModelContext& target = other->mainContext();
    target.insert(std::make_unique<SidebarFavorite>(QUrl::fromLocalFile("/home/u/Music"),
                                                    SidebarFavoriteKind::music, std::nullopt,
                                                    std::nullopt, 0));
    target.save();
    m_service.restoreIfNeeded(target); // favourites of other kinds do not count
    EXPECT_FALSE(target.hasChanges());

    const auto folders = target.fetch<BookmarkFolder>();
    ASSERT_EQ(folders.size(), 2);
    const auto restoredOuter =
        target.fetch<BookmarkFolder>([&](const BookmarkFolder& f) { return f.id() == outerID; });
    ASSERT_EQ(restoredOuter.size(), 1);
    EXPECT_EQ(restoredOuter.first()->workspaceID(), workspace);
    EXPECT_EQ(restoredOuter.first()->iconSymbol(), "star.fill");
    EXPECT_EQ(restoredOuter.first()->sortOrder(), 3);
    ASSERT_EQ(restoredOuter.first()->subfolders().size(), 1);
    const auto items = restoredOuter.first()->subfolders().first()->items();
    ASSERT_EQ(items.size(), 2);
    int separators = 0;
    for (const BookmarkItem* item : items)
        separators += item->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 1);
    const auto favorites = target.fetch<SidebarFavorite>();
    ASSERT_EQ(favorites.size(), 2); // Music, and X restored
    EXPECT_TRUE(std::any_of(favorites.cbegin(), favorites.cend(), [](const SidebarFavorite* f) {
        return f->displayName() == "X" && f->pathString() == "/data/x" && !f->bookmarkData();
    }));
}

TEST_F(BookmarkBackupServiceTest, RestoreLinksByIdWhateverTheOrderAndFallsBackToTheTop)
{
    writeBackup(R"({"version": 2, "exportedAt": "2026-01-02T03:04:05Z", "favorites": [],
        "folders": [
          {"id": "aaaaaaaa-0000-0000-0000-000000000002", "name": "Child", "sortOrder": 0,
           "iconSymbol": "folder.fill", "parentID": "AAAAAAAA-0000-0000-0000-000000000001"},
          {"id": "aaaaaaaa-0000-0000-0000-000000000001", "name": "Parent", "sortOrder": 0,
           "iconSymbol": "folder.fill", "workspaceID": null},
          {"id": "aaaaaaaa-0000-0000-0000-000000000003", "name": "Orphan", "sortOrder": 1,
           "iconSymbol": "folder.fill", "parentID": "aaaaaaaa-0000-0000-0000-00000000dead"}],
        "items": [{"id": "bbbbbbbb-0000-0000-0000-000000000001", "name": "lost",
           "folderID": "aaaaaaaa-0000-0000-0000-00000000dead", "bookmarkData": "eHk=",
           "sortOrder": 5, "extra": true}]})");
    m_service.restoreIfNeeded(context());
    QStringList names = rootGroupNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Orphan", "Parent"}));
    const auto items = context().fetch<BookmarkItem>();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->folder(), nullptr);
    EXPECT_EQ(items.first()->bookmarkData(), "xy");
}

TEST_F(BookmarkBackupServiceTest, NothingIsRestoredFromBadFilesOrIntoAFilledStore)
{
    const QByteArray valid = R"({"version": 1, "exportedAt": "2026-01-02T03:04:05Z",
        "favorites": [], "folders": [{"id": "aaaaaaaa-0000-0000-0000-000000000001",
        "name": "G", "sortOrder": 0, "iconSymbol": "folder.fill"}], "items": []})";
    struct Case {
        const char* what;
        QByteArray json;
    };
    const Case cases[] = {
        {"not JSON", "{"},
        {"no exportedAt", QByteArray(valid).replace("\"exportedAt\"", "\"exported\"")},
        {"bad date", QByteArray(valid).replace("2026-01-02T03:04:05Z", "yesterday")},
        {"bad UUID", QByteArray(valid).replace("aaaaaaaa-0000", "{aaaaaaa-0000")},
        {"sort order beyond 64 bits",
         QByteArray(valid).replace("\"sortOrder\": 0", "\"sortOrder\": 2e116")},
        {"sort order of 2^63",
         QByteArray(valid).replace("\"sortOrder\": 0", "\"sortOrder\": 9223372036854775808")},
        {"only other favourites",
         R"({"version": 1, "exportedAt": "2026-01-02T03:04:05Z", "folders": [], "items": [],
            "favorites": [{"id": "aaaaaaaa-0000-0000-0000-000000000001", "kindRaw": "desktop",
            "displayName": "D", "pathString": "/d", "sortOrder": 0}]})"},
    };
    for (const Case& c : cases) {
        writeBackup(c.json);
        m_service.restoreIfNeeded(context());
        EXPECT_TRUE(context().fetch<BookmarkFolder>().isEmpty()) << c.what;
        EXPECT_TRUE(context().fetch<SidebarFavorite>().isEmpty()) << c.what;
    }

    context().insert(std::make_unique<BookmarkItem>("existing", "bm", 0, nullptr, false));
    context().save();
    writeBackup(valid);
    m_service.restoreIfNeeded(context());
    EXPECT_TRUE(context().fetch<BookmarkFolder>().isEmpty());
}

TEST_F(BookmarkBackupServiceTest, ADamagedBackupIsKeptAsideAndNeverOverwritten)
{
    const QByteArray valid = R"({"version": 1, "exportedAt": "2026-01-02T03:04:05Z",
        "favorites": [], "folders": [{"id": "aaaaaaaa-0000-0000-0000-000000000001",
        "name": "G", "sortOrder": 0, "iconSymbol": "folder.fill"}], "items": []})";
    struct Case {
        const char* what;
        QByteArray json;
        bool keptAside;
    };
    const Case cases[] = {
        {"cut short", valid.left(valid.size() - 40), true},
        {"bad UUID", QByteArray(valid).replace("aaaaaaaa-0000", "{aaaaaaa-0000"), true},
        {"sound", valid, false},
    };
    const QDir folder = QFileInfo(m_service.filePath()).dir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : folder.entryList({"bookmarks.json.corrupt-*"}))
            QFile::remove(folder.filePath(name));
        writeBackup(c.json);
        m_service.restoreIfNeeded(
            ObjectStore::open(m_dir->filePath(QString("empty-%1.sqlite").arg(c.what)))
                ->mainContext());
        m_service.backup(context()).waitForFinished();
        const QStringList aside = folder.entryList({"bookmarks.json.corrupt-*"});
        ASSERT_EQ(aside.size(), c.keptAside ? 1 : 0);
        if (c.keptAside) {
            QFile kept(folder.filePath(aside.first()));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.json);
        }
    }
}

} // namespace
