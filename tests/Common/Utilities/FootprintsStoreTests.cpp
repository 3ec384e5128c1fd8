/*
 * Records undo entries in a FootprintsStore, undoes them, and checks what is left on disk. A store
 * test lays out files in a scratch folder, hands record() the reverse steps for an operation that
 * is taken as done, and calls undo(), which starts undoTop() and waits for its future. It then
 * compares the files, the entry's undone flag, errorMessage() and the number of reload posts. The
 * title test at the top needs no store and checks makeFootprintTitle() and the raw names of the
 * kinds.
 */
#include "Common/Utilities/FootprintsStore.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

// A scratch folder, a store, and a count of reload posts.
class FootprintsStoreTest : public ::testing::Test {
protected:
    FootprintsStoreTest()
        : m_scratch(TestSupport::makeScratchDir())
        , m_root(m_scratch->path())
    {
        // The count shows whether an undo announced a change on disk. An undo that is blocked, or
        // has nothing to do, must leave it as it was.
        NotificationCenter::defaultCenter().addObserver("TessaplumeReloadPanels", &m_context,
                                                        [this](const Notification&) { ++reloads; });
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    void write(const QString& relative) { TestSupport::writeFile(path(relative), "x"); }
    // The undo ends on the main thread, so the wait keeps the event loop running.
    static void finish(const QFuture<void>& future)
    {
        // A failed ASSERT_TRUE returns from finish() alone, so after the 5 second timeout the
        // calling test is marked as failed but still runs its remaining checks.
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 5000));
    }
    void undo() { finish(store.undoTop()); }

    // Must stay above m_root: members are initialised in declaration order, and m_root's
    // initialiser reads this folder's path.
    std::unique_ptr<QTemporaryDir> m_scratch;
    QDir m_root;
    QObject m_context;
    FootprintsStore store;
    int reloads = 0;
};

} // namespace

TEST(FootprintTitle, NamesOneItemInApostrophesAndCountsTheRest)
{
    // Expected titles go through the same L10n lookups, so the test holds whatever the wording of
    // the verb is.
    const QString copyVerb = L10n::text("footprints.verb.copy");
    EXPECT_EQ(makeFootprintTitle(FootprintKind::copy, {"a.txt"}), copyVerb + ": 'a.txt'");
    // An apostrophe inside the name is kept as it is, with no escaping.
    EXPECT_EQ(makeFootprintTitle(FootprintKind::copy, {"it's.txt"}), copyVerb + ": 'it's.txt'");
    // An empty list takes the counted form with 0, just as three names take it with 3; one name is
    // the case that gets quoted.
    EXPECT_EQ(makeFootprintTitle(FootprintKind::copy, {}),
              copyVerb + ": " + L10n::format("footprints.count %lld", {"0"}));
    EXPECT_EQ(makeFootprintTitle(FootprintKind::copy, {"a", "b", "c"}),
              copyVerb + ": " + L10n::format("footprints.count %lld", {"3"}));
    EXPECT_EQ(makeFootprintTitle(FootprintKind::rename, {"a"}),
              makeFootprintTitle(FootprintKind::move, {"a"}));
    EXPECT_EQ(makeFootprintTitle(FootprintKind::appDelete, {"a"}),
              makeFootprintTitle(FootprintKind::trash, {"a"}));
    EXPECT_EQ(fromRaw<FootprintKind>(u"permanentDelete"), FootprintKind::permanentDelete);
    // Raw names are matched by case, so "Move" with a capital gives no kind.
    EXPECT_EQ(fromRaw<FootprintKind>(u"Move"), std::nullopt);
}

TEST_F(FootprintsStoreTest, UndoChoosesTheNewestReversibleEntryNotYetUndone)
{
    EXPECT_FALSE(store.canUndo());
    // With no entries the future still finishes, and the call leaves neither a reload nor an error
    // behind.
    undo();
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(store.errorMessage());

    // Neither file was ever created. A trashCreated step whose file is missing counts as done, so
    // these entries can be undone without preparing anything on disk.
    store.record(FootprintKind::copy, "A", {ReverseStep::trashCreated(url(path("gone-a")))});
    store.record(FootprintKind::copy, "B", {ReverseStep::trashCreated(url(path("gone-b")))});
    undo();
    EXPECT_TRUE(store.footprints()[1].undone);
    // Entries are kept in recording order: A is 0, B is 1, C is 2. C has no steps to reverse and B
    // is already undone, so the next undo falls to A.
    store.record(FootprintKind::permanentDelete, "C", {});
    EXPECT_EQ(store.topUndoableID(), store.footprints()[0].id);
    EXPECT_TRUE(store.canUndo());
}

TEST_F(FootprintsStoreTest, UndoMovesItemsBackAndCountsOnesAlreadyBackAsDone)
{
    write("dest/one");
    write("src/two");
    // QFile::rename does not create parent folders, so src has to exist before "one" is moved
    // there.
    QDir().mkpath(path("src"));
    write("dest/two");
    // The old place of "two" must be free, because an item lying there would block the undo.
    QFile::remove(path("src/two"));
    // "one" was already put back by hand.
    QFile::rename(path("dest/one"), path("src/one"));
    store.record(FootprintKind::move, "move",
                 {ReverseStep::moveBack(url(path("dest/one")), url(path("src/one"))),
                  ReverseStep::moveBack(url(path("dest/two")), url(path("src/two")))});
    // The first step finds its source gone and its target present, which counts as done; the
    // second really moves a file. Together they post one reload.
    undo();
    EXPECT_TRUE(exists(path("src/one")));
    EXPECT_TRUE(exists(path("src/two")));
    EXPECT_FALSE(exists(path("dest/two")));
    EXPECT_TRUE(store.footprints().first().undone);
    EXPECT_FALSE(store.canUndo());
    EXPECT_EQ(reloads, 1);
}

TEST_F(FootprintsStoreTest, AnItemAtAnOldPlaceBlocksTheWholeUndo)
{
    write("dest/a");
    write("dest/b");
    write("src/b");
    write("folder/new-name");
    write("folder/old-name");
    store.record(FootprintKind::move, "move",
                 {ReverseStep::moveBack(url(path("dest/a")), url(path("src/a"))),
                  ReverseStep::moveBack(url(path("dest/b")), url(path("src/b")))});
    // The old place of "a" is free and that of "b" is taken. "a" must stay in dest too, so the old
    // places have to be checked before the first move; otherwise the undo would stop halfway.
    undo();
    EXPECT_TRUE(exists(path("dest/a")));
    EXPECT_FALSE(exists(path("src/a")));
    EXPECT_EQ(store.errorMessage(), L10n::text("footprints.undo.blocked"));
    EXPECT_EQ(reloads, 0);

    // A rename back is blocked in the same way when the old name is taken in its own folder.
    store.record(FootprintKind::rename, "rename",
                 {ReverseStep::renameBack(url(path("folder/new-name")), "old-name")});
    undo();
    EXPECT_TRUE(exists(path("folder/new-name")));
    EXPECT_FALSE(store.footprints().last().undone);
    EXPECT_EQ(reloads, 0);
}

TEST_F(FootprintsStoreTest, AFailedStepLeavesTheEntryForALaterUndo)
{
    write("folder/kept");
    store.record(FootprintKind::rename, "rename",
                 {ReverseStep::renameBack(url(path("folder/vanished")), "original"),
                  ReverseStep::renameBack(url(path("folder/kept")), "kept-before")});
    // "vanished" exists under neither name, so its step fails. The next step still runs and
    // renames "kept", which is why a reload is posted although the undo reports an error.
    undo();
    EXPECT_EQ(store.errorMessage(), L10n::text("footprints.undo.failed"));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(exists(path("folder/kept-before")));
    const QUuid id = store.footprints().first().id;
    EXPECT_EQ(store.topUndoableID(), id);

    // On the retry the first step has its file again, while "kept" already bears its old name and
    // counts as done. The entry becomes undone and the earlier error is cleared.
    write("folder/vanished");
    undo();
    EXPECT_TRUE(exists(path("folder/original")));
    EXPECT_TRUE(store.footprints().first().undone);
    EXPECT_FALSE(store.errorMessage());
    EXPECT_EQ(reloads, 2);
}

TEST_F(FootprintsStoreTest, UndoOfACopyTrashesTheCopyOrFindsItGone)
{
    write("dest/copy.txt");
    store.record(FootprintKind::copy, "copy",
                 {ReverseStep::trashCreated(url(path("dest/copy.txt"))),
                  ReverseStep::trashCreated(url(path("dest/deleted-by-user.txt")))});
    undo();
    EXPECT_FALSE(exists(path("dest/copy.txt")));
    EXPECT_TRUE(store.footprints().first().undone);
    EXPECT_EQ(reloads, 1);
}

TEST_F(FootprintsStoreTest, PuttingAnItemBackOutOfTheTrashForgetsItsTrashRecord)
{
    // The user's real Trash (in this test's own data folder); a folder only shaped like one keeps
    // its files.
    const QString trash = FreedesktopTrash().homeTrashPath();
    // A trashed item is a pair: the file under files and a record of the same name plus .trashinfo
    // under info. Moving the file alone would leave an orphaned record, so the undo has to remove
    // both.
    TestSupport::writeFile(trash + "/files/report.pdf", "x");
    TestSupport::writeFile(trash + "/info/report.pdf.trashinfo", "[Trash Info]\n");
    QDir().mkpath(path("docs"));
    store.record(FootprintKind::trash, "trash",
                 {ReverseStep::moveBack(url(trash + "/files/report.pdf"),
                                        url(path("docs/report.pdf")))});
    undo();
    EXPECT_TRUE(exists(path("docs/report.pdf")));
    EXPECT_FALSE(exists(trash + "/files/report.pdf"));
    EXPECT_FALSE(exists(trash + "/info/report.pdf.trashinfo"));
}

TEST_F(FootprintsStoreTest, ASecondRequestWhileUndoRunsIsIgnored)
{
    write("dest/a");
    QDir().mkpath(path("src"));
    store.record(FootprintKind::move, "move",
                 {ReverseStep::moveBack(url(path("dest/a")), url(path("src/a")))});
    // No events are processed between these two calls, and an undo ends on the main thread, so the
    // first is still running when the second arrives. The second gets a finished future and does
    // no work.
    QFuture<void> first = store.undoTop();
    QFuture<void> second = store.undoTop();
    EXPECT_TRUE(second.isFinished());
    finish(first);
    EXPECT_TRUE(store.footprints().first().undone);
    EXPECT_FALSE(store.errorMessage());
    EXPECT_EQ(reloads, 1);
}

TEST_F(FootprintsStoreTest, AMoveBackToAnotherVolumeCopiesThenRemoves)
{
    QTemporaryDir otherVolume("/dev/shm/tp-undo-XXXXXX");
    struct stat here {
    }, there{};
    // Equal device numbers mean one file system, where a plain rename would do and the copying
    // path would not be reached. The validity check comes first, as there is no folder to stat
    // without it.
    if (!otherVolume.isValid() || ::stat(otherVolume.path().toLocal8Bit(), &there) != 0
        || ::stat(path("").toLocal8Bit(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second volume to move across";
    TestSupport::writeFile(path("moved/inner.txt"), "payload");
    store.record(FootprintKind::move, "move",
                 {ReverseStep::moveBack(url(path("moved")), url(otherVolume.filePath("moved")))});
    undo();
    EXPECT_TRUE(store.footprints().first().undone);
    EXPECT_FALSE(exists(path("moved")));
    QFile back(otherVolume.filePath("moved/inner.txt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "payload");
}
