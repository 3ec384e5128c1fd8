/*
 * Runs the object store against a real SQLite file: opening, schema defaults, round trips,
 * fetching, deletion, rollback, rejected saves and the saved signal. Tests insert or edit models
 * through the main context, save, and then look either through the context or through a separate
 * raw connection that sees only what reached the file. Reopening drops the store with its objects,
 * so pointers from before it must not be followed afterwards. Destroyed models go through deferred
 * deletion, which has to be flushed before a test can see them gone.
 */
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"

#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/FolderViewPreference.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Models/SmartFolder.h"
#include "Domain/Models/TabSession.h"

#include "Support/TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class ObjectStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = TestSupport::makeScratchDir();
        m_path = m_dir->filePath(QStringLiteral("store/Tessaplume.sqlite"));
        m_store = ObjectStore::open(m_path);
    }

    ModelContext& context() { return m_store->mainContext(); }

    // Closes the store and opens the same file again, as a new start of the app does.
    void reopen()
    {
        // The old store is closed before the second open, so the new one starts from the file and
        // not from objects in memory.
        m_store.reset();
        m_store = ObjectStore::open(m_path);
    }

    // Runs `statement` on a connection of its own and returns the first column of each row.
    QVariantList rawQuery(const QString& statement)
    {
        QVariantList values;
        {
            // The inner scope destroys the query and the connection handle before removeDatabase,
            // which Qt requires. Removing the connection frees the name "raw" for the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
            db.setDatabaseName(m_path);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
            while (query.next())
                values.append(query.value(0));
        }
        QSqlDatabase::removeDatabase("raw");
        return values;
    }

    static std::unique_ptr<RemoteConnection> connection(const QUuid& id, const QString& name,
                                                        qint64 sortOrder)
    {
        // Only id, name and sort order come from the caller, and the seventh argument is new each
        // time. Two servers may share host and user and still save, so a clash in these tests
        // comes from the id.
        return std::make_unique<RemoteConnection>(
            id, name, QStringLiteral("sftp"), QStringLiteral("host"), 22, QStringLiteral("ada"),
            QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt, std::nullopt,
            std::nullopt, sortOrder, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
            std::nullopt);
    }

    static void flushDeletes()
    {
        // Deferred deletes normally wait for an event loop. Sending them here lets a QPointer turn
        // null within the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<ObjectStore> m_store;
};

// Reads every stored property of `object` by name.
QVariantMap propertiesOf(const QObject* object)
{
    QVariantMap values;
    const QMetaObject* meta = object->metaObject();
    // Starting at propertyOffset skips inherited properties, such as objectName from QObject.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Read-only properties are left out of the comparison.
        if (property.isWritable())
            values.insert(QString::fromLatin1(property.name()), property.read(object));
    }
    return values;
}

} // namespace

TEST_F(ObjectStoreTest, OpensInWalModeAndRecordsTheSchemaVersion)
{
    EXPECT_EQ(m_store->schemaVersion(), 1);
    // WAL mode and user_version are both kept in the database file, so a second connection can
    // read them.
    EXPECT_EQ(rawQuery("PRAGMA journal_mode").value(0).toString(), "wal");
    EXPECT_EQ(rawQuery("PRAGMA user_version").value(0).toInt(), 1);
    // Opening an existing file must accept its version and leave it at 1.
    reopen();
    EXPECT_EQ(m_store->schemaVersion(), 1);
}

TEST_F(ObjectStoreTest, OpenFailuresSayWhy)
{
    const QString notADatabase = m_dir->filePath("garbage.sqlite");
    // A run of 'x' bytes lacks the SQLite header, so the file exists and can be read but is no
    // database.
    TestSupport::writeFile(notADatabase, QByteArray(4096, 'x'));
    const QString newer = m_dir->filePath("newer.sqlite");
    {
        // Opening and dropping the store at once leaves a file with a full schema, whose version
        // is then raised from 1 to 99.
        auto store = ObjectStore::open(newer);
    }
    rawQuery("SELECT 1"); // keeps the helper's connection name free
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bump");
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("PRAGMA user_version = 99");
    }
    QSqlDatabase::removeDatabase("bump");

    struct Case {
        QString path;
        ObjectStoreError::Case expected;
    };
    const Case cases[] = {
        {notADatabase, ObjectStoreError::Case::damaged},
        {m_dir->path(), ObjectStoreError::Case::openFailed},
        {newer, ObjectStoreError::Case::newerSchema},
    };
    for (const Case& c : cases) {
        try {
            ObjectStore::open(c.path);
            // ADD_FAILURE records the error without leaving the test, so the remaining cases still
            // run.
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const ObjectStoreError& error) {
            EXPECT_EQ(error.errorCase(), c.expected) << c.path.toStdString();
            EXPECT_FALSE(error.description().isEmpty());
            EXPECT_FALSE(error.detail().isEmpty());
        }
    }
}

TEST_F(ObjectStoreTest, SchemaDefaultsMatchNewObjects)
{
    // Rows made by the schema alone read back like objects made with no arguments.
    for (const char* table : {"BookmarkFolder", "BookmarkItem", "FolderViewPreference",
                              "SmartFolder", "TabSession", "SidebarFavorite"})
        rawQuery(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table));
    // Taken after the inserts and moved back five seconds, which leaves room for the time they
    // took and for coarser timestamps in the rows.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-5);

    auto compare = [&](const PersistentModel& stored, const PersistentModel& fresh) {
        QVariantMap storedValues = propertiesOf(&stored);
        QVariantMap freshValues = propertiesOf(&fresh);
        // These values differ between any two objects, so they cannot be compared for equality.
        // They are taken out of both maps and checked alone: an id must not be null, and a time
        // must not lie before the lower bound.
        for (const char* computed : {"id", "createdAt", "updatedAt"}) {
            // Not every class has all three, so a missing one is skipped.
            if (!storedValues.contains(computed))
                continue;
            const QVariant value = storedValues.take(computed);
            freshValues.remove(computed);
            if (value.metaType() == QMetaType::fromType<QUuid>())
                EXPECT_FALSE(value.toUuid().isNull()) << stored.metaObject()->className();
            else
                EXPECT_GE(value.toDateTime(), before) << stored.metaObject()->className();
        }
        // What is left must match exactly, which ties the defaults in the schema to those in the
        // constructors. Changing one side alone fails here.
        EXPECT_EQ(storedValues, freshValues) << stored.metaObject()->className();
    };
    compare(*context().fetch<BookmarkFolder>().value(0), BookmarkFolder());
    compare(*context().fetch<BookmarkItem>().value(0), BookmarkItem());
    compare(*context().fetch<FolderViewPreference>().value(0), FolderViewPreference());
    compare(*context().fetch<SmartFolder>().value(0), SmartFolder());
    compare(*context().fetch<TabSession>().value(0), TabSession());
    compare(*context().fetch<SidebarFavorite>().value(0), SidebarFavorite());
    EXPECT_EQ(context().fetch<BookmarkItem>().value(0)->bookmarkData(), QByteArray());
}

TEST_F(ObjectStoreTest, EveryClassRoundTripsThroughTheFile)
{
    // The odd 123 milliseconds show whether times keep their full precision in the file.
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(1'650'000'000'123, Qt::UTC);
    auto* group =
        context().insert(std::make_unique<BookmarkFolder>("Work", 1, nullptr, QUuid::createUuid()));
    auto* sub = context().insert(std::make_unique<BookmarkFolder>("Sub", 2, group, std::nullopt));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    auto* entry = context().insert(
        std::make_unique<BookmarkItem>("Docs", QByteArray("\x00\x01bm", 4), 5, sub, false));
    auto* separator =
        context().insert(std::make_unique<BookmarkItem>("", QByteArray(), 6, nullptr, true));
    auto* preference = context().insert(
        std::make_unique<FolderViewPreference>("/home/ada", FileListViewMode::column, 80));
    preference->setVisibleColumns({FileListColumn::tags});
    auto* smart = context().insert(std::make_unique<SmartFolder>(
        "Recent", "report", PanelSearchScope::allMac, std::nullopt, SearchKindFilter::pdf,
        "", SearchDateFilter::onDate, std::nullopt, std::nullopt, day, 3));
    auto* tab = context().insert(std::make_unique<TabSession>("right", 2, "/srv", QByteArray(),
                                                              FileListViewMode::icon, 96, true));
    auto* favorite = context().insert(std::make_unique<SidebarFavorite>(
        QUrl::fromLocalFile("/home/ada/Music"), SidebarFavoriteKind::music, std::nullopt,
        QByteArray("bookmark"), 7));
    auto* remote = context().insert(std::make_unique<RemoteConnection>(
        QUuid::createUuid(), "Bucket", "s3", "s3.example.org", 443, "AKIA", "acct",
        QStringLiteral("photos/"), std::nullopt, QString(""), 0, day, QStringLiteral("eu-west-1"),
        QStringLiteral("media"), std::nullopt));

    // The order must match the list of reread objects below, since the two are compared by index.
    const QList<PersistentModel*> originals{group, sub, entry,    separator, preference,
                                            smart, tab, favorite, remote};
    // References are compared by the referenced group's name: the objects die with the store.
    const auto referencesByName = [](QVariantMap values) {
        // Pointers differ after a reopen even when the link is right. Sub's parent therefore
        // becomes "Work", and an entry without a folder gets an empty string.
        for (const char* reference : {"parent", "folder"}) {
            if (values.contains(reference)) {
                auto* folder = values.value(reference).value<BookmarkFolder*>();
                values.insert(reference, folder ? folder->name() : QString());
            }
        }
        return values;
    };
    // The values are copied before the reopen, because the originals no longer exist after it.
    QList<QVariantMap> expected;
    for (PersistentModel* object : originals)
        expected.append(referencesByName(propertiesOf(object)));
    context().save();
    reopen();

    // Folders and entries have two rows each, so a predicate picks the right one for its index
    // instead of relying on fetch order.
    const QList<PersistentModel*> reread{
        context()
            .fetch<BookmarkFolder>([](const BookmarkFolder& f) { return f.name() == "Work"; })
            .value(0),
        context()
            .fetch<BookmarkFolder>([](const BookmarkFolder& f) { return f.name() == "Sub"; })
            .value(0),
        context()
            .fetch<BookmarkItem>([](const BookmarkItem& i) { return !i.isSeparator(); })
            .value(0),
        context()
            .fetch<BookmarkItem>([](const BookmarkItem& i) { return i.isSeparator(); })
            .value(0),
        context().fetch<FolderViewPreference>().value(0),
        context().fetch<SmartFolder>().value(0),
        context().fetch<TabSession>().value(0),
        context().fetch<SidebarFavorite>().value(0),
        context().fetch<RemoteConnection>().value(0),
    };
    for (int i = 0; i < reread.size(); ++i) {
        // Stops the test here when a row is missing, before the pointer is used.
        ASSERT_NE(reread[i], nullptr) << i;
        const QVariantMap actual = referencesByName(propertiesOf(reread[i]));
        const QVariantMap& wanted = expected[i];
        EXPECT_EQ(actual, wanted) << reread[i]->metaObject()->className();
    }
    auto* rereadGroup = static_cast<BookmarkFolder*>(reread[0]);
    // The parent's lists must hold the very objects fetched above, so both directions of a link
    // lead to one instance per row.
    EXPECT_EQ(rereadGroup->subfolders(),
              QList<BookmarkFolder*>{static_cast<BookmarkFolder*>(reread[1])});
    EXPECT_EQ(static_cast<BookmarkFolder*>(reread[1])->items(),
              QList<BookmarkItem*>{static_cast<BookmarkItem*>(reread[2])});
    // The tab was given an empty bookmark and the server an empty note. Both must come back as
    // empty values, while localPath must come back with no value at all.
    EXPECT_EQ(static_cast<TabSession*>(reread[6])->bookmarkData(), QByteArray());
    EXPECT_EQ(static_cast<RemoteConnection*>(reread[8])->note(), QString(""));
    EXPECT_FALSE(static_cast<RemoteConnection*>(reread[8])->localPath().has_value());
}

TEST_F(ObjectStoreTest, IdentityMapAndPendingInserts)
{
    auto* favorite = context().insert(std::make_unique<SidebarFavorite>());
    // A fetch includes objects that have not been saved yet, and returns the inserted instance
    // itself.
    EXPECT_EQ(context().fetch<SidebarFavorite>(), QList<SidebarFavorite*>{favorite});
    EXPECT_EQ(favorite->modelContext(), &context());
    EXPECT_FALSE(context().isPersisted(favorite));
    context().save();
    EXPECT_TRUE(context().isPersisted(favorite));
    // Saving keeps the same object; it is not replaced by one read from the file.
    EXPECT_EQ(context().fetch<SidebarFavorite>().value(0), favorite);

    reopen();
    // The earlier pointer died with the old store, so the row is fetched anew. Repeated fetches
    // must then give the same instance.
    SidebarFavorite* first = context().fetch<SidebarFavorite>().value(0);
    EXPECT_EQ(context().fetch<SidebarFavorite>().value(0), first);
    first->setDisplayName("Changed");
    // The edit is unsaved, yet a new fetch shows it, because it returns the live object and not
    // the stored row.
    EXPECT_EQ(context().fetch<SidebarFavorite>().value(0)->displayName(), "Changed");
}

TEST_F(ObjectStoreTest, FetchesOrderBySortOrderThenAge)
{
    for (qint64 order : {3, 1, 2, 1})
        context().insert(std::make_unique<SmartFolder>())->setSortOrder(order);
    context().save();
    // Inserted after the save, so it is the younger of the two folders with order 2.
    auto* pending = context().insert(std::make_unique<SmartFolder>());
    pending->setSortOrder(2);

    QList<qint64> orders;
    const QList<SmartFolder*> all = context().fetch<SmartFolder>();
    for (SmartFolder* folder : all)
        orders.append(folder->sortOrder());
    // The saved orders 3, 1, 2, 1 and the pending 2 sort to 1, 1, 2, 2, 3, which puts the pending
    // folder at index 3.
    EXPECT_EQ(orders, (QList<qint64>{1, 1, 2, 2, 3}));
    EXPECT_EQ(all[3], pending); // the saved one of equal order comes first

    // The predicate is applied to saved and pending objects alike, so one of each is found.
    const QList<SmartFolder*> twos =
        context().fetch<SmartFolder>([](const SmartFolder& f) { return f.sortOrder() == 2; });
    EXPECT_EQ(twos.size(), 2);
}

TEST_F(ObjectStoreTest, DeletingAGroupDeletesItsWholeSubtree)
{
    auto* group = context().insert(std::make_unique<BookmarkFolder>("G", 0, nullptr, std::nullopt));
    auto* sub = context().insert(std::make_unique<BookmarkFolder>("S", 0, group, std::nullopt));
    auto* subsub = context().insert(std::make_unique<BookmarkFolder>("SS", 0, sub, std::nullopt));
    // The group is listed twice and so gets two entries; one can be removed alone while the other
    // stays for the subtree deletion.
    for (BookmarkFolder* holder : {group, group, sub, subsub})
        context().insert(std::make_unique<BookmarkItem>("i", QByteArray("b"), 0, holder, false));
    auto* keptGroup =
        context().insert(std::make_unique<BookmarkFolder>("K", 1, nullptr, std::nullopt));
    auto* keptItem =
        context().insert(std::make_unique<BookmarkItem>("k", QByteArray(), 0, keptGroup, false));
    context().save();
    // From here on the deletion works on objects loaded from the file, and the pointers made above
    // are no longer valid.
    reopen();

    BookmarkFolder* storedGroup =
        context()
            .fetch<BookmarkFolder>([](const BookmarkFolder& f) { return f.name() == "G"; })
            .value(0);
    ASSERT_NE(storedGroup, nullptr);
    BookmarkItem* oneEntry = storedGroup->items().value(0);
    context().remove(oneEntry); // an entry alone leaves its group
    EXPECT_EQ(storedGroup->items().size(), 1);
    // G, S, SS and K are all still there; removing an entry does not touch its folder.
    EXPECT_EQ(context().fetch<BookmarkFolder>().size(), 4);

    QPointer<BookmarkFolder> watched = storedGroup;
    context().remove(storedGroup);
    // Fetches leave out removed objects before any save. Only K and its entry remain, since S and
    // SS went with G.
    EXPECT_EQ(context().fetch<BookmarkFolder>().size(), 1);
    EXPECT_EQ(context().fetch<BookmarkItem>().size(), 1);
    context().save();
    // The removed group is freed by a deferred delete, so the QPointer becomes null only after
    // this flush.
    flushDeletes();
    EXPECT_TRUE(watched.isNull());

    // Counting in the file shows that the children's rows were deleted too and not merely hidden
    // by the context.
    EXPECT_EQ(rawQuery("SELECT count(*) FROM BookmarkFolder").value(0).toInt(), 1);
    EXPECT_EQ(rawQuery("SELECT count(*) FROM BookmarkItem").value(0).toInt(), 1);
    reopen();
    const QList<BookmarkFolder*> folders = context().fetch<BookmarkFolder>();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0]->name(), "K");
    EXPECT_EQ(folders[0]->items().size(), 1);
    Q_UNUSED(keptItem);
}

TEST_F(ObjectStoreTest, RollbackRestoresTheSavedState)
{
    auto* group = context().insert(std::make_unique<BookmarkFolder>("G", 0, nullptr, std::nullopt));
    auto* entry =
        context().insert(std::make_unique<BookmarkItem>("e", QByteArray(), 0, group, false));
    context().save();

    auto* newGroup =
        context().insert(std::make_unique<BookmarkFolder>("N", 0, nullptr, std::nullopt));
    // The entry moves out before its old group is removed, so rollback has to undo a move, two
    // renames, an insert and a removal together.
    entry->setFolder(newGroup);
    entry->setName("renamed");
    group->setName("G2");
    context().remove(group);
    EXPECT_TRUE(context().hasChanges());
    // The spy starts after the rename, so the single signal it counts comes from rollback putting
    // the old name back.
    QSignalSpy nameSpy(entry, &BookmarkItem::nameChanged);

    context().rollback();
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(nameSpy.count(), 1);
    EXPECT_EQ(entry->name(), "e");
    EXPECT_EQ(entry->folder(), group);
    EXPECT_EQ(group->name(), "G");
    // The link is restored from both sides: the entry points to its group, and the group lists the
    // entry.
    EXPECT_EQ(group->items(), QList<BookmarkItem*>{entry});
    // The removed group is fetched again, and the group inserted after the save is gone.
    EXPECT_EQ(context().fetch<BookmarkFolder>(), QList<BookmarkFolder*>{group});
}

TEST_F(ObjectStoreTest, RejectedChangeIsDiscardedAndTheNextSaveWorks)
{
    const QUuid id = QUuid::createUuid();
    context().insert(connection(id, "first", 0));
    context().save();

    // A duplicate id breaks the uniqueness of saved servers; an unrelated change rides along.
    auto* favorite = context().insert(std::make_unique<SidebarFavorite>());
    QPointer<RemoteConnection> duplicate = context().insert(connection(id, "second", 1));
    QSignalSpy savedSpy(&context(), &ModelContext::saved);
    // The save fails as a whole: the exception names the class at fault, and no saved signal is
    // sent.
    try {
        context().save();
        FAIL() << "saved a duplicate id";
    } catch (const ObjectStoreError& error) {
        EXPECT_EQ(error.errorCase(), ObjectStoreError::Case::changeRejected);
        EXPECT_TRUE(error.detail().contains("RemoteConnection"));
    }
    EXPECT_EQ(savedSpy.count(), 0);
    flushDeletes();
    // The rejected insert is taken out of the context and destroyed, so holding a bare pointer to
    // it would be unsafe after the failed save.
    EXPECT_TRUE(duplicate.isNull());
    EXPECT_EQ(context().fetch<RemoteConnection>().size(), 1);
    // The favourite was valid but is not in the file either, so a failed save leaves no partial
    // writes behind.
    EXPECT_EQ(rawQuery("SELECT count(*) FROM SidebarFavorite").value(0).toInt(), 0);

    // The favourite stayed pending and goes out with the next save.
    EXPECT_TRUE(context().hasChanges());
    context().save();
    EXPECT_EQ(savedSpy.count(), 1);
    EXPECT_TRUE(context().isPersisted(favorite));

    // An update that breaks the rule is reverted.
    auto* other = context().insert(connection(QUuid::createUuid(), "other", 2));
    context().save();
    const QUuid otherId = other->id();
    // Taking the first server's id makes the update clash. The harmless rename is on the same
    // object and is reverted along with the id.
    other->setId(id);
    other->setName("renamed");
    EXPECT_THROW(context().save(), ObjectStoreError);
    EXPECT_EQ(other->id(), otherId);
    EXPECT_EQ(other->name(), "other");
    EXPECT_FALSE(context().hasChanges());
    // The reverted object is still usable, and a later valid edit to it saves normally.
    other->setName("renamed again");
    context().save();
    reopen();
    EXPECT_EQ(context().fetch<RemoteConnection>().size(), 2);
    // The rows have sort orders 0 and 2, as the duplicate with order 1 was never stored. Index 1
    // is therefore the renamed server.
    EXPECT_EQ(rawQuery("SELECT name FROM RemoteConnection ORDER BY sortOrder").value(1),
              "renamed again");
}

TEST_F(ObjectStoreTest, FolderPathIsUnique)
{
    context().insert(std::make_unique<FolderViewPreference>("/a", FileListViewMode::list, 64));
    context().save();
    context().insert(std::make_unique<FolderViewPreference>("/a", FileListViewMode::icon, 64));
    EXPECT_THROW(context().save(), ObjectStoreError);
    // The rejected second "/a" is no longer pending, so it cannot make this save fail again.
    context().insert(std::make_unique<FolderViewPreference>("/b", FileListViewMode::icon, 64));
    context().save();
    EXPECT_EQ(rawQuery("SELECT folderPath FROM FolderViewPreference ORDER BY folderPath"),
              (QVariantList{"/a", "/b"}));
}

TEST_F(ObjectStoreTest, ReferenceOutsideTheContextIsRejected)
{
    // This folder is never inserted, so the context has no row that the entry's reference could
    // point to.
    BookmarkFolder outside;
    auto* entry =
        context().insert(std::make_unique<BookmarkItem>("e", QByteArray(), 0, &outside, false));
    QPointer<BookmarkItem> watched = entry;
    EXPECT_THROW(context().save(), ObjectStoreError);
    // The rejected entry must also leave the list of the outside folder, or that folder would keep
    // a pointer to a destroyed object.
    EXPECT_TRUE(outside.items().isEmpty());
    flushDeletes();
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(ObjectStoreTest, SavedNamesTheChangedClasses)
{
    QSignalSpy spy(&context(), &ModelContext::saved);
    context().save(); // nothing to write: no signal
    EXPECT_EQ(spy.count(), 0);

    auto* tab = context().insert(std::make_unique<TabSession>());
    context().insert(std::make_unique<SmartFolder>());
    context().save();
    ASSERT_EQ(spy.count(), 1);
    // The names come sorted and not in insert order: the tab went in first, but SmartFolder is
    // listed first. Taking the signal also empties the spy for the next step.
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), (QStringList{"SmartFolder", "TabSession"}));

    tab->setIsActive(true);
    context().save();
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QStringList{"TabSession"});

    // Setting the value it already has does not mark the tab as changed, so the save has nothing
    // to write and stays silent.
    tab->setIsActive(true); // equal: nothing changed
    context().save();
    EXPECT_EQ(spy.count(), 0);

    context().remove(tab);
    context().insert(std::make_unique<BookmarkItem>());
    context().save();
    // A removal counts as a change to its class just as an insert does, so both names appear.
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), (QStringList{"BookmarkItem", "TabSession"}));
}

TEST_F(ObjectStoreTest, DefaultFilePathIsInTheDataFolder)
{
    // Only the end of the path is checked, because the folder before it depends on the machine and
    // user.
    EXPECT_TRUE(ObjectStore::defaultFilePath().endsWith("/Tessaplume/Tessaplume.sqlite"));
}
