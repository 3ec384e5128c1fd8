#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Logging/DiagnosticLog.h"
#include "Infrastructure/Logging/LogFolder.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/PoolHold.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QUrl url(const QString& path)
{
    return QUrl::fromLocalFile(path);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

dev_t deviceOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

// A scratch tree, one engine, and a run helper that keeps the main loop turning so progress
// updates land.
class FileTransferServiceTest : public ::testing::Test {
protected:
    FileTransferServiceTest()
        : m_scratch(TestSupport::makeScratchDir())
        , m_root(m_scratch->path())
    {
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    void write(const QString& relative, const QByteArray& data = "x")
    {
        TestSupport::writeFile(path(relative), data);
    }

    QFuture<FileTransferOutcome> start(QList<QString> sources, const QString& destination,
                                       FileTransferOperation operation,
                                       FileTransferService::ConflictHandler onConflict = {})
    {
        FileTransferRequest request{{}, url(path(destination)), operation};
        for (const QString& source : sources)
            request.sources << url(source.startsWith('/') ? source : path(source));
        if (!onConflict) {
            onConflict = [this](const QUrl& target) {
                asked << target.fileName();
                return FileTransferResolution{FileTransferConflictPolicy::keepBoth, false};
            };
        }
        return engine.execute(request, &progress, onConflict);
    }

    FileTransferOutcome run(QList<QString> sources, const QString& destination,
                            FileTransferOperation operation,
                            FileTransferService::ConflictHandler onConflict = {})
    {
        QFuture<FileTransferOutcome> future =
            start(std::move(sources), destination, operation, std::move(onConflict));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        QCoreApplication::processEvents();
        return future.result();
    }

    std::optional<FileTransferError::Case>
    rejection(QList<QString> sources, const QString& destination, FileTransferOperation operation)
    {
        QFuture<FileTransferOutcome> future = start(std::move(sources), destination, operation);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // The progress step the worker posted before it failed.
        QCoreApplication::processEvents();
        try {
            future.result();
        } catch (const FileTransferError& error) {
            return error.errorCase();
        }
        return std::nullopt;
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    QDir m_root;
    FileTransferService engine;
    FileTransferProgress progress;
    QStringList asked;
};

} // namespace

TEST_F(FileTransferServiceTest, InventsCopyAndKeepBothNames)
{
    write("Report.pdf");
    write("Report copy.pdf");
    QDir().mkpath(path("Photos"));
    write("archive.tar.gz");
    const QUrl folder = url(path(""));
    using S = FileTransferService;
    EXPECT_EQ(S::uniqueCopyDestination(folder, "Report.pdf"), url(path("Report copy 2.pdf")));
    EXPECT_EQ(S::uniqueCopyDestination(folder, "Report.pdf", {path("Report copy 2.pdf")}),
              url(path("Report copy 3.pdf")));
    EXPECT_EQ(S::uniqueCopyDestination(folder, "Photos"), url(path("Photos copy")));
    EXPECT_EQ(S::uniqueCopyDestination(folder, "archive.tar.gz"), url(path("archive.tar copy.gz")));
    EXPECT_EQ(S::uniqueDestination(folder, "Report.pdf"), url(path("Report (2).pdf")));
    write("Report (2).pdf");
    EXPECT_EQ(S::uniqueDestination(folder, "Report.pdf"), url(path("Report (3).pdf")));
    EXPECT_EQ(S::uniqueDestination(folder, "Photos"), url(path("Photos (2)")));
}

TEST_F(FileTransferServiceTest, RejectsTransfersIntoThemselvesAndMovesOntoTheirOwnPlace)
{
    write("b/file");
    QDir().mkpath(path("bc"));
    QDir().mkpath(path("b/sub"));
    QFile::link(path("b"), path("alias-of-b"));
    using Op = FileTransferOperation;
    using Case = FileTransferError::Case;
    EXPECT_EQ(rejection({"b"}, "b", Op::copy), Case::cannotMoveIntoSelfOrDescendant);
    EXPECT_EQ(rejection({"b"}, "b/sub", Op::move), Case::cannotMoveIntoSelfOrDescendant);
    EXPECT_EQ(rejection({"b"}, "alias-of-b/sub", Op::copy), Case::cannotMoveIntoSelfOrDescendant);
    EXPECT_EQ(rejection({"b/file"}, "b", Op::move), Case::sameLocation);
    EXPECT_EQ(rejection({"b/file"}, "alias-of-b", Op::move), Case::sameLocation);
    EXPECT_FALSE(progress.isPreparing());
    EXPECT_EQ(progress.total(), 0);

    const FileTransferOutcome intoSibling = run({"b"}, "bc", Op::copy);
    ASSERT_EQ(intoSibling.succeeded.size(), 1);
    EXPECT_EQ(contents(path("bc/b/file")), "x");
    const FileTransferOutcome duplicate = run({"b/file", "b/file"}, "b", Op::copy);
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(duplicate.succeeded.size(), 2);
    EXPECT_EQ(duplicate.succeeded[0].destination, url(path("b/file copy")));
    EXPECT_EQ(duplicate.succeeded[1].destination, url(path("b/file copy 2")));
}

TEST_F(FileTransferServiceTest, CopiesATreeAtomicallyAndCountsEveryItem)
{
    write("src/tree/a.txt", "alpha");
    write("src/tree/deep/b.txt", "beta");
    write("src/tree/.hidden", "h");
    QFile::link("a.txt", path("src/tree/link"));
    ::chmod(QFile::encodeName(path("src/tree/a.txt")).constData(), 0640);
    write("dest/.0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp", "stale");

    const FileTransferOutcome outcome = run({"src/tree"}, "dest", FileTransferOperation::copy);
    ASSERT_EQ(outcome.succeeded.size(), 1);
    EXPECT_EQ(outcome.succeeded[0], (TransferredItem{url(path("src/tree")), url(path("dest/tree")),
                                                     false, true, std::nullopt}));
    EXPECT_EQ(contents(path("dest/tree/a.txt")), "alpha");
    EXPECT_EQ(contents(path("dest/tree/deep/b.txt")), "beta");
    EXPECT_EQ(contents(path("dest/tree/.hidden")), "h");
    EXPECT_EQ(QFileInfo(path("dest/tree/link")).symLinkTarget(), path("dest/tree/a.txt"));
    EXPECT_EQ(QFileInfo(path("dest/tree/a.txt")).permissions() & QFile::ReadGroup,
              QFile::ReadGroup);
    EXPECT_TRUE(
        QDir(path("dest")).entryList({"*.tptmp"}, QDir::Hidden | QDir::AllEntries).isEmpty());
    // The folder, its five entries.
    EXPECT_EQ(progress.total(), 6);
    EXPECT_EQ(progress.completed(), 6);
    EXPECT_FALSE(progress.isActive());
}

TEST_F(FileTransferServiceTest, AsksOncePerConflictAndActsOnTheAnswer)
{
    write("one/same.txt", "first");
    write("two/same.txt", "second");
    write("dest/taken.txt", "old");
    write("src/taken.txt", "new");
    write("dest/folder/old-only.txt", "old");
    write("src/folder/new-only.txt", "new");

    // Two sources of one name: the second one is asked about after the first arrived.
    FileTransferOutcome outcome =
        run({"one/same.txt", "two/same.txt"}, "dest", FileTransferOperation::copy);
    EXPECT_EQ(asked, QStringList{"same.txt"});
    EXPECT_EQ(contents(path("dest/same.txt")), "first");
    EXPECT_EQ(contents(path("dest/same (2).txt")), "second");

    // Replace swaps a folder as a whole; skip for all answers the rest without asking.
    QStringList questions;
    outcome = run({"src/folder", "src/taken.txt"}, "dest", FileTransferOperation::move,
                  [&](const QUrl& target) {
                      questions << target.fileName();
                      return FileTransferResolution{FileTransferConflictPolicy::replace, false};
                  });
    EXPECT_EQ(questions, (QStringList{"folder", "taken.txt"}));
    ASSERT_EQ(outcome.succeeded.size(), 2);
    EXPECT_TRUE(outcome.succeeded[0].replacedExisting);
    EXPECT_FALSE(QFileInfo::exists(path("dest/folder/old-only.txt")));
    EXPECT_EQ(contents(path("dest/folder/new-only.txt")), "new");
    EXPECT_EQ(contents(path("dest/taken.txt")), "new");
    EXPECT_FALSE(QFileInfo::exists(path("src/taken.txt")));

    write("again/folder/x", "x");
    write("again/taken.txt", "x");
    questions.clear();
    outcome = run({"again/folder", "again/taken.txt"}, "dest", FileTransferOperation::copy,
                  [&](const QUrl& target) {
                      questions << target.fileName();
                      return FileTransferResolution{FileTransferConflictPolicy::skip, true};
                  });
    EXPECT_EQ(questions, QStringList{"folder"});
    EXPECT_EQ(outcome.skipped,
              (QList<QUrl>{url(path("again/folder")), url(path("again/taken.txt"))}));
    EXPECT_EQ(progress.completed(), progress.total());
}

TEST_F(FileTransferServiceTest, ACancelDuringTheConflictsLeavesTheRestRemaining)
{
    write("dest/a", "old");
    write("dest/b", "old");
    write("src/a", "new");
    write("src/b", "new");
    write("src/c", "new");
    const FileTransferOutcome outcome =
        run({"src/a", "src/b", "src/c"}, "dest", FileTransferOperation::copy, [&](const QUrl&) {
            progress.cancellation()->setFlag(true);
            return FileTransferResolution{FileTransferConflictPolicy::skip, false};
        });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.succeeded.size(), 1);
    EXPECT_EQ(outcome.skipped, QList<QUrl>{url(path("src/a"))});
    EXPECT_EQ(outcome.remaining, QList<QUrl>{url(path("src/b"))});
    EXPECT_EQ(contents(path("dest/b")), "old");
}

TEST_F(FileTransferServiceTest, MovesWithinAVolumeAndAcrossOnlyAfterTheCopyIsVerified)
{
    write("src/folder/inner.txt", "inner");
    FileTransferOutcome outcome = run({"src/folder"}, "", FileTransferOperation::move);
    ASSERT_EQ(outcome.succeeded.size(), 1);
    EXPECT_EQ(contents(path("folder/inner.txt")), "inner");
    EXPECT_FALSE(QFileInfo::exists(path("src/folder")));

    QTemporaryDir otherVolume("/dev/shm/tp-transfer-XXXXXX");
    if (!otherVolume.isValid() || deviceOf(otherVolume.path()) == deviceOf(path("")))
        GTEST_SKIP() << "no second volume to move across";
    TestSupport::writeFile(otherVolume.filePath("far/file.txt"), "far away");
    outcome = run({otherVolume.filePath("far")}, "", FileTransferOperation::move);
    ASSERT_EQ(outcome.succeeded.size(), 1);
    EXPECT_EQ(contents(path("far/file.txt")), "far away");
    EXPECT_FALSE(QFileInfo::exists(otherVolume.filePath("far")));
}

// A plain drop of items from two file systems: the one on the destination's moves, the other is
// copied and stays, and each says which it was.
TEST_F(FileTransferServiceTest, AMoveWithinFileSystemsCopiesWhatLiesOnAnother)
{
    QTemporaryDir otherVolume("/dev/shm/tp-within-XXXXXX");
    if (!otherVolume.isValid() || deviceOf(otherVolume.path()) == deviceOf(path("")))
        GTEST_SKIP() << "no second volume";
    write("src/near.txt", "near");
    QDir().mkpath(path("dest"));
    TestSupport::writeFile(otherVolume.filePath("far/file.txt"), "far away");
    const FileTransferOutcome outcome =
        run({"src/near.txt", otherVolume.filePath("far")}, "dest",
            FileTransferOperation::moveWithinFileSystem);
    ASSERT_EQ(outcome.succeeded.size(), 2);
    EXPECT_EQ(outcome.succeeded[0],
              (TransferredItem{url(path("src/near.txt")), url(path("dest/near.txt")), false, false,
                               std::nullopt}));
    EXPECT_EQ(outcome.succeeded[1],
              (TransferredItem{QUrl::fromLocalFile(otherVolume.filePath("far")),
                               url(path("dest/far")), false, true, std::nullopt}));
    EXPECT_FALSE(QFileInfo::exists(path("src/near.txt")));
    EXPECT_EQ(contents(path("dest/far/file.txt")), "far away");
    EXPECT_EQ(contents(otherVolume.filePath("far/file.txt")), "far away");
}

TEST_F(FileTransferServiceTest, AMoveAcrossVolumesKeepsItsSourceWhenTheTargetFolderCannotBeFlushed)
{
    QTemporaryDir otherVolume("/dev/shm/tp-flush-XXXXXX");
    if (!otherVolume.isValid() || deviceOf(otherVolume.path()) == deviceOf(path("")))
        GTEST_SKIP() << "no second volume to move across";
    TestSupport::writeFile(otherVolume.filePath("far/file.txt"), "far away");
    TestSupport::writeFile(otherVolume.filePath("single.txt"), "single");
    QDir().mkpath(path("dest"));
    // A disk whose write-back failed: the folder's flush reports it.
    AtomicCopy::setFolderSync([](int) {
        errno = EIO;
        return -1;
    });
    const FileTransferOutcome outcome = run(
        {otherVolume.filePath("far"), otherVolume.filePath("single.txt")}, "dest",
        FileTransferOperation::move);
    AtomicCopy::setFolderSync(nullptr);
    EXPECT_TRUE(outcome.succeeded.isEmpty());
    EXPECT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(contents(otherVolume.filePath("far/file.txt")), "far away");
    EXPECT_EQ(contents(otherVolume.filePath("single.txt")), "single");
}

TEST_F(FileTransferServiceTest, ACancelBeforeTheStartLeavesEverythingRemaining)
{
    write("src/a");
    write("src/b");
    progress.cancel();
    const FileTransferOutcome outcome =
        run({"src/a", "src/b"}, "dest-parent", FileTransferOperation::copy);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.succeeded.isEmpty());
    EXPECT_EQ(outcome.remaining, (QList<QUrl>{url(path("src/a")), url(path("src/b"))}));
    EXPECT_FALSE(QFileInfo::exists(path("dest-parent/a")));
}

TEST_F(FileTransferServiceTest, ACancelWhileCopyingLeavesEveryItemDoneOrRemainingAndNoTemporaries)
{
    const QByteArray chunk(4 << 20, 'z');
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        write(QString("big/%1.bin").arg(i), chunk);
        sources << path(QString("big/%1.bin").arg(i));
    }
    QDir().mkpath(path("dest"));
    QFuture<FileTransferOutcome> future = start(sources, "dest", FileTransferOperation::copy);
    QTest::qWait(2);
    progress.cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    const FileTransferOutcome outcome = future.result();
    EXPECT_EQ(outcome.succeeded.size() + outcome.remaining.size(), 8);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_TRUE(
        QDir(path("dest")).entryList({"*.tptmp"}, QDir::Hidden | QDir::AllEntries).isEmpty());
    for (const TransferredItem& item : outcome.succeeded)
        EXPECT_EQ(QFileInfo(item.destination.toLocalFile()).size(), chunk.size());
}

// While a file is written, its temporary is locked against the sweeps of other processes through
// the descriptor that writes it; a target planned as free that is taken meanwhile is never
// replaced: that item fails and the newcomer stays.
TEST_F(FileTransferServiceTest, AFileUnderWayIsLockedAndATargetTakenMeanwhileStays)
{
    write("src/held.bin", QByteArray(64 << 10, 'h'));
    QDir().mkpath(path("dest"));
    TestSupport::ThreadGate gate;
    FileTransferService paced(CopyPacing{4096, [&gate](qint64) { gate.hold(); }});
    const QFuture<FileTransferOutcome> future =
        paced.execute({{url(path("src/held.bin"))}, url(path("dest")), FileTransferOperation::copy},
                      &progress, [](const QUrl&) { return FileTransferResolution{}; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.held(); }, 10000));

    const QStringList temporaries =
        QDir(path("dest")).entryList({"*.tptmp"}, QDir::Hidden | QDir::Files);
    ASSERT_EQ(temporaries.size(), 1);
    const int sweep = ::open(QFile::encodeName(path("dest/" + temporaries.first())), O_RDONLY);
    ASSERT_GE(sweep, 0);
    EXPECT_NE(::flock(sweep, LOCK_EX | LOCK_NB), 0) << "another process's sweep takes the lock";
    ::close(sweep);
    write("dest/held.bin", "the newcomer");
    gate.open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    const FileTransferOutcome outcome = future.result();
    EXPECT_TRUE(outcome.succeeded.isEmpty());
    ASSERT_EQ(outcome.failed.size(), 1);
    EXPECT_EQ(contents(path("dest/held.bin")), "the newcomer");
    EXPECT_TRUE(
        QDir(path("dest")).entryList({"*.tptmp"}, QDir::Hidden | QDir::AllEntries).isEmpty());
}

TEST_F(FileTransferServiceTest, CopiesKeepTheirTags)
{
    if (!TestSupport::supportsUserXattrs(path("")))
        GTEST_SKIP() << "this file system holds no user attributes";
    write("src/tagged.txt");
    ExtendedAttributes::set(path("src/tagged.txt"), ExtendedAttributes::userTagsName, "tags");
    run({"src/tagged.txt"}, "", FileTransferOperation::copy);
    EXPECT_EQ(ExtendedAttributes::get(path("tagged.txt"), ExtendedAttributes::userTagsName),
              "tags");
}

TEST_F(FileTransferServiceTest, ReplaceNeverDestroysWhatTheJobItselfNeeds)
{
    const auto replace = [](const QUrl&) {
        return FileTransferResolution{FileTransferConflictPolicy::replace, true};
    };
    // Two sources of one name: the second never replaces the first one's copy.
    write("one/same.txt", "first");
    write("two/same.txt", "second");
    QDir().mkpath(path("dest"));
    run({"one/same.txt", "two/same.txt"}, "dest", FileTransferOperation::copy, replace);
    EXPECT_EQ(contents(path("dest/same.txt")), "first");
    EXPECT_EQ(contents(path("dest/same (2).txt")), "second");

    // A move into the folder above never replaces the folder that holds the moved item.
    write("top/Inbox/Inbox", "inside");
    run({"top/Inbox/Inbox"}, "top", FileTransferOperation::move, replace);
    EXPECT_TRUE(QFileInfo(path("top/Inbox")).isDir());
    EXPECT_EQ(contents(path("top/Inbox (2)")), "inside");
}

TEST_F(FileTransferServiceTest, SweepsRemoveOnlyOurOwnLeftoversThatNoJobHolds)
{
    const QString ours = ".0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
    const QString oursFolder = ".AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE.tptmp";
    const QString heldElsewhere = ".11111111-2222-4333-8444-555555555555.tptmp";
    write("dest/" + ours, "left over");
    write("dest/" + oursFolder + "/inside", "left over");
    write("dest/" + heldElsewhere, "another process copies this");
    write("dest/.notes.tptmp", "the user's own");
    write("dest/.project.tptmp/plan.txt", "the user's own folder");
    write("dest/.0f3c2a6e-1b2d-4c5e-8f90-a1b2c3d4e5f6.tptmp", "not our form");
    const AtomicCopy::TemporaryClaim running(path("dest/target"));
    write("dest/" + QFileInfo(running.path()).fileName(), "this process copies this");
    // Another job's lock, as a second process holds it: its own open file description.
    const int held = ::open(QFile::encodeName(path("dest/" + heldElsewhere)), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    AtomicCopy::sweepTempFiles(path("dest"));

    struct Case {
        QString name;
        bool remains;
    };
    const Case cases[] = {
        {ours, false},
        {oursFolder, false},
        {heldElsewhere, true},
        {".notes.tptmp", true},
        {".project.tptmp/plan.txt", true},
        {".0f3c2a6e-1b2d-4c5e-8f90-a1b2c3d4e5f6.tptmp", true},
        {QFileInfo(running.path()).fileName(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(path("dest/" + c.name)), c.remains) << c.name.toStdString();
    ::close(held);
    AtomicCopy::sweepTempFiles(path("dest"));
    EXPECT_FALSE(QFileInfo::exists(path("dest/" + heldElsewhere)));
}

TEST_F(FileTransferServiceTest, LeftoversInFoldersEarlierJobsWroteIntoAreSweptAtTheNextStart)
{
    write("src/a.txt");
    QDir().mkpath(path("dest"));
    run({"src/a.txt"}, "dest", FileTransferOperation::copy);
    EXPECT_TRUE(TransferTargetJournal::folders().contains(path("dest")));
    // A crash leaves the temporary of a job that was writing.
    const QString leftover = path("dest/.0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp");
    write("dest/" + QFileInfo(leftover).fileName(), "half");
    TransferTargetJournal::sweepRecorded();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(path("dest/a.txt")));
    EXPECT_TRUE(TransferTargetJournal::folders().isEmpty());
}

// A damaged journal never names a relative or empty folder, which the sweep would take from
// wherever the app was started.
TEST_F(FileTransferServiceTest, ADamagedJournalNamesOnlyAbsoluteFolders)
{
    QDir().mkpath(AppFolders::applicationSupport());
    QFile journal(AppFolders::applicationSupport() + "/transfer-targets");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("\t\nusb\n8:1\trelative/x\n" + QFile::encodeName(path("kept")) + "\n");
    journal.close();
    EXPECT_EQ(TransferTargetJournal::folders(), QStringList{path("kept")});
}

// A copy between relative folders goes between the folders under the working folder and notes
// its target whole; a journal of an earlier build that noted such a folder as it was given is
// sound: the next start sweeps the rest and keeps nothing aside.
TEST_F(FileTransferServiceTest, RelativeFoldersAreTakenAsAbsoluteAndTheJournalStaysSound)
{
    const QString journalPath = AppFolders::applicationSupport() + "/transfer-targets";
    const auto keptAside = [&] {
        return QDir(AppFolders::applicationSupport())
            .entryList({"transfer-targets.corrupt-*"}, QDir::Files);
    };
    const auto forget = [&] {
        QFile::remove(journalPath);
        for (const QString& aside : keptAside())
            QFile::remove(AppFolders::applicationSupport() + "/" + aside);
    };
    forget();
    const QString working = QDir::currentPath();
    const auto restore = qScopeGuard([&] {
        QDir::setCurrent(working);
        forget();
    });
    write("src/a.txt", "a");
    QDir().mkpath(path("dest"));
    ASSERT_TRUE(QDir::setCurrent(path("")));
    FileTransferRequest request{{url("src/a.txt")}, url("dest"), FileTransferOperation::copy};
    QFuture<FileTransferOutcome> copied = engine.execute(request, &progress, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return copied.isFinished(); }, 10000));
    ASSERT_EQ(copied.result().succeeded.size(), 1);
    EXPECT_EQ(copied.result().succeeded.first().destination, url(path("dest/a.txt")));
    EXPECT_EQ(contents(path("dest/a.txt")), "a");
    EXPECT_EQ(TransferTargetJournal::folders(), QStringList{path("dest")});

    QFile journal(journalPath);
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write("8:1\tdest\n\tother\n");
    journal.close();
    const QString leftover = "dest/.0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
    write(leftover, "half");
    TransferTargetJournal::sweepRecorded();
    EXPECT_FALSE(QFileInfo::exists(path(leftover)));
    EXPECT_TRUE(keptAside().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(journalPath));
}

// A damaged journal still names temporaries to sweep: it is kept for the user and logged, the
// folders it can still name are swept of the exact temporary form only, and a later note keeps
// them.
TEST_F(FileTransferServiceTest, ADamagedJournalIsKeptAsideLoggedAndStillSwept)
{
    const auto logs = TestSupport::makeScratchDir();
    LogFolder::setOverride(logs->path());
    const QString journalPath = AppFolders::applicationSupport() + "/transfer-targets";
    const auto restore = qScopeGuard([&] {
        DiagnosticLog::shared().drain();
        LogFolder::setOverride(QString());
        QFile::remove(journalPath);
    });
    const QString leftover = "kept/.0F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
    const auto writeJournal = [&](const QByteArray& bytes) {
        QDir().mkpath(AppFolders::applicationSupport());
        QFile journal(journalPath);
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(bytes);
    };
    const auto keptAside = [&] {
        return QDir(AppFolders::applicationSupport())
            .entryList({"transfer-targets.corrupt-*"}, QDir::Files);
    };
    const QByteArray damaged = "8:1\trelative/x\n\x01\x02garbage\t/x\n8:1\t"
                               + QFile::encodeName(path("kept")) + "\n8:1\t/half/writ";
    write(leftover, "half");
    write("kept/.notes.tptmp", "the user's");
    writeJournal(damaged);

    TransferTargetJournal::sweepRecorded();
    EXPECT_FALSE(QFileInfo::exists(path(leftover)));
    EXPECT_TRUE(QFileInfo::exists(path("kept/.notes.tptmp")));
    ASSERT_EQ(keptAside().size(), 1);
    QFile aside(AppFolders::applicationSupport() + "/" + keptAside().first());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
    aside.remove();

    // A copy that notes its folder meanwhile keeps what the damaged journal still named.
    writeJournal("\x01\x02garbage\n8:1\t" + QFile::encodeName(path("kept")) + "\n");
    QDir().mkpath(path("dest"));
    TransferTargetJournal::record({path("dest")});
    EXPECT_EQ(TransferTargetJournal::folders(), (QStringList{path("kept"), path("dest")}));
    EXPECT_EQ(keptAside().size(), 1);

    DiagnosticLog::shared().drain();
    QString logged;
    QDirIterator files(logs->path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            logged += QString::fromUtf8(file.readAll());
    }
    EXPECT_EQ(logged.count("transfer-target journal damaged"), 2) << logged.toStdString();
    EXPECT_TRUE(logged.contains("kept as " + journalPath + ".corrupt-")) << logged.toStdString();
}

TEST_F(FileTransferServiceTest, TheStartupSweepCoversBothEndsOfAMoveAndKeepsWhatItCannotReach)
{
    write("src/a.txt", "new");
    write("dest/a.txt", "old");
    const FileTransferOutcome outcome =
        run({"src/a.txt"}, "dest", FileTransferOperation::move,
            [](const QUrl&) { return FileTransferResolution{FileTransferConflictPolicy::replace, false}; });
    ASSERT_EQ(outcome.succeeded.size(), 1);
    // A crash between the swap and the removal of the replaced item leaves it aside, under a
    // temporary name in the source's folder.
    const QString asideLeftover = "src/.1F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
    write(asideLeftover, "old");
    // A folder a job wrote into on a disk that is not mounted now, and one removed since.
    const QString unmounted = path("disk/folder");
    {
        QFile journal(AppFolders::applicationSupport() + "/transfer-targets");
        ASSERT_TRUE(journal.open(QIODevice::Append));
        journal.write("4095:1048575\t" + QFile::encodeName(unmounted) + '\n');
    }
    QDir().mkpath(path("removed"));
    TransferTargetJournal::record({path("removed")});
    QDir(path("removed")).removeRecursively();

    TransferTargetJournal::sweepRecorded();
    EXPECT_FALSE(QFileInfo::exists(path(asideLeftover)));
    EXPECT_EQ(TransferTargetJournal::folders(), QStringList{unmounted});

    const QString later = "disk/folder/.2F3C2A6E-1B2D-4C5E-8F90-A1B2C3D4E5F6.tptmp";
    write(later, "half");
    // Mounted again: the disk's device no longer matters once the folder is reached.
    TransferTargetJournal::sweepRecorded();
    EXPECT_FALSE(QFileInfo::exists(path(later)));
    EXPECT_TRUE(TransferTargetJournal::folders().isEmpty());
}

// What Replace replaces goes to the Trash whole, recorded where it stood, so that Put Back and
// Undo bring it back; when no Trash can take it, nothing changes and the item fails.
TEST_F(FileTransferServiceTest, AReplacedItemGoesToTheTrashOrNothingChanges)
{
    const QString homeTrash = FreedesktopTrash().homeTrashPath();
    if (deviceOf(QFileInfo(homeTrash).path()) != deviceOf(path("")))
        GTEST_SKIP() << "the home Trash is on another volume than the scratch folder";
    const auto replace = [](const QUrl&) {
        return FileTransferResolution{FileTransferConflictPolicy::replace, false};
    };
    struct Case {
        const char* label;
        FileTransferOperation operation;
        const char* item;
        const char* oldFile;
    };
    const Case cases[] = {
        {"folder copied", FileTransferOperation::copy, "Folder", "Folder/only-here.txt"},
        {"folder moved", FileTransferOperation::move, "Folder", "Folder/only-here.txt"},
        {"file copied", FileTransferOperation::copy, "notes.txt", "notes.txt"},
        {"file moved", FileTransferOperation::move, "notes.txt", "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString item = QString::fromLatin1(c.item);
        const bool folder = item == "Folder";
        write(folder ? "src/Folder/new.txt" : "src/notes.txt", "new");
        write(QStringLiteral("dest/") + c.oldFile, "old");

        const FileTransferOutcome outcome = run({"src/" + item}, "dest", c.operation, replace);
        ASSERT_EQ(outcome.succeeded.size(), 1);
        const TransferredItem& done = outcome.succeeded.first();
        EXPECT_TRUE(done.replacedExisting);
        ASSERT_TRUE(done.replacedInTrash);
        const QString trashed = done.replacedInTrash->toLocalFile();
        EXPECT_EQ(contents(folder ? trashed + "/only-here.txt" : trashed), "old");
        EXPECT_EQ(contents(path(folder ? "dest/Folder/new.txt" : "dest/notes.txt")), "new");
        EXPECT_FALSE(QFileInfo::exists(path("dest/" + item + "/only-here.txt")));
        EXPECT_EQ(QFileInfo::exists(path("src/" + item)),
                  c.operation == FileTransferOperation::copy);
        const std::optional<QString> info = FreedesktopTrash().infoFileFor(trashed);
        ASSERT_TRUE(info);
        EXPECT_TRUE(
            contents(*info).contains("Path=" + QUrl::toPercentEncoding(path("dest/" + item), "/")))
            << contents(*info).toStdString();
        QDir(path("src")).removeRecursively();
        QDir(path("dest")).removeRecursively();
    }

    // A Trash that cannot be made (a file stands where it would be).
    QDir(homeTrash).removeRecursively();
    write(QDir(path("")).relativeFilePath(homeTrash), "not a folder");
    const auto restore = qScopeGuard([&] { QFile::remove(homeTrash); });
    write("src/Folder/new.txt", "new");
    write("dest/Folder/only-here.txt", "old");
    for (const FileTransferOperation operation :
         {FileTransferOperation::copy, FileTransferOperation::move}) {
        const FileTransferOutcome outcome = run({"src/Folder"}, "dest", operation, replace);
        EXPECT_TRUE(outcome.succeeded.isEmpty());
        EXPECT_EQ(outcome.failed.size(), 1);
        EXPECT_EQ(contents(path("dest/Folder/only-here.txt")), "old");
        EXPECT_EQ(contents(path("src/Folder/new.txt")), "new");
        EXPECT_FALSE(QFileInfo::exists(path("dest/Folder/new.txt")));
        EXPECT_EQ(
            QDir(path("dest")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Folder"});
    }
}

namespace {

// Names as the file system stores them; these two are not valid UTF-8.
const QByteArray kBadFile = QByteArray("bad\377name.txt");
const QByteArray kBadFolder = QByteArray("sub\376");

void writeRaw(const QByteArray& path, const QByteArray& data)
{
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0) << path.constData();
    ASSERT_EQ(::write(descriptor, data.constData(), size_t(data.size())), data.size());
    ::close(descriptor);
}

QByteArray readRaw(const QByteArray& path)
{
    QFile file;
    const int descriptor = ::open(path.constData(), O_RDONLY);
    if (descriptor < 0 || !file.open(descriptor, QIODevice::ReadOnly, QFile::AutoCloseHandle))
        return "<missing>";
    return file.readAll();
}

// A folder holding a file and a subfolder whose names are not valid text, beside a plain file.
void makeFolderWithUnreadableNames(const QString& folder)
{
    const QByteArray raw = QFile::encodeName(folder);
    QDir().mkpath(folder);
    writeRaw(raw + "/plain.txt", "plain");
    writeRaw(raw + '/' + kBadFile, "bad file");
    ASSERT_EQ(::mkdir(raw + '/' + kBadFolder, 0755), 0);
    writeRaw(raw + '/' + kBadFolder + "/inner.txt", "inner");
}

} // namespace

TEST_F(FileTransferServiceTest, FoldersArriveWholeWhateverTheirEntriesAreNamed)
{
    QTemporaryDir otherVolume("/dev/shm/tp-names-XXXXXX");
    const bool haveOtherVolume =
        otherVolume.isValid() && deviceOf(otherVolume.path()) != deviceOf(path(""));
    struct Case {
        const char* label;
        FileTransferOperation operation;
        bool fromOtherVolume;
        bool sourceRemains;
    };
    const Case cases[] = {
        {"copy", FileTransferOperation::copy, false, true},
        {"move within the volume", FileTransferOperation::move, false, false},
        {"move across volumes", FileTransferOperation::move, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fromOtherVolume && !haveOtherVolume)
            continue;
        const QString source = (c.fromOtherVolume ? otherVolume.path() : path("")) + "/folder";
        makeFolderWithUnreadableNames(source);
        QDir().mkpath(path("dest"));
        const FileTransferOutcome outcome = run({source}, "dest", c.operation);
        EXPECT_EQ(outcome.succeeded.size(), 1);
        EXPECT_TRUE(outcome.failed.isEmpty());
        const QByteArray copied = QFile::encodeName(path("dest/folder"));
        EXPECT_EQ(readRaw(copied + "/plain.txt"), "plain");
        EXPECT_EQ(readRaw(copied + '/' + kBadFile), "bad file");
        EXPECT_EQ(readRaw(copied + '/' + kBadFolder + "/inner.txt"), "inner");
        EXPECT_EQ(QFileInfo::exists(source), c.sourceRemains);
        AtomicCopy::removeItem(path("dest/folder"));
        AtomicCopy::removeItem(source);
        EXPECT_FALSE(QFileInfo::exists(source));
    }
}

// An item picked in the app by its text form is copied and moved under the same bytes.
TEST_F(FileTransferServiceTest, ItemsWhoseNamesAreNotTextAreCopiedAndMovedByName)
{
    makeFolderWithUnreadableNames(path("src"));
    QDir().mkpath(path("dest"));
    const QByteArray source = QFile::encodeName(path("src/"));
    const QByteArray dest = QFile::encodeName(path("dest/"));
    const QList<QString> picked = {FileNameBytes::toText(source + kBadFile),
                                   FileNameBytes::toText(source + kBadFolder)};
    for (const FileTransferOperation operation :
         {FileTransferOperation::copy, FileTransferOperation::move}) {
        const FileTransferOutcome outcome = run(picked, "dest", operation);
        EXPECT_TRUE(outcome.failed.isEmpty());
        EXPECT_EQ(readRaw(dest + kBadFile), "bad file");
        EXPECT_EQ(readRaw(dest + kBadFolder + "/inner.txt"), "inner");
        EXPECT_EQ(readRaw(source + kBadFile),
                  operation == FileTransferOperation::copy ? "bad file" : "<missing>");
        AtomicCopy::removeItem(path("dest"));
        QDir().mkpath(path("dest"));
    }
    AtomicCopy::removeItem(path("src"));
}

TEST_F(FileTransferServiceTest, ACopyWithAnotherItemCountThanItsScanNeverTakesTheFinalName)
{
    write("src/tree/a.txt");
    write("src/tree/b.txt");
    const TransferCancellation never;
    TransferProgressCounter counter;
    EXPECT_THROW(AtomicCopy::copy(path("src/tree"), path("tree"), false, never, counter, 4),
                 FileTransferError);
    EXPECT_FALSE(QFileInfo::exists(path("tree")));
    EXPECT_TRUE(QDir(path("")).entryList({"*.tptmp"}, QDir::Hidden | QDir::AllEntries).isEmpty());
    AtomicCopy::copy(path("src/tree"), path("tree"), false, never, counter, 3);
    EXPECT_TRUE(QFileInfo::exists(path("tree/b.txt")));
}

TEST_F(FileTransferServiceTest, ItemsWithTheLongestNamesAreDuplicatedUnderShortenedNames)
{
    struct Case {
        const char* label;
        QString name;
        QString expectedEnd;
    };
    // 255 bytes each: plain letters, two-byte letters, and letters with a combining accent
    // (which must not lose the accent alone).
    const Case cases[] = {
        {"plain", QString(251, 'a') + ".txt", " copy.txt"},
        {"two-byte", QString(125, QChar(0xE9)) + "a.txt", " copy.txt"},
        {"combining", QString("e\u0301").repeated(83) + "ab.txt", " copy.txt"},
        {"folder", QString(255, 'f'), " copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(QFile::encodeName(c.name).size(), 255);
        QDir().mkpath(path("dup"));
        if (QString(c.label) == "folder")
            QDir().mkpath(path("dup/" + c.name));
        else
            write("dup/" + c.name, "long");
        const FileTransferOutcome outcome =
            run({"dup/" + c.name}, "dup", FileTransferOperation::copy);
        ASSERT_EQ(outcome.succeeded.size(), 1);
        EXPECT_TRUE(outcome.failed.isEmpty());
        const QString copyName =
            QFileInfo(outcome.succeeded[0].destination.toLocalFile()).fileName();
        EXPECT_LE(QFile::encodeName(copyName).size(), 255);
        EXPECT_TRUE(copyName.endsWith(c.expectedEnd)) << copyName.toStdString();
        // Cut between whole characters: an accent never loses its letter, nor a letter its accent.
        const QString stem = copyName.chopped(c.expectedEnd.size());
        EXPECT_TRUE(c.name.startsWith(stem));
        if (QString(c.label) == "combining") {
            EXPECT_EQ(stem.back(), QChar(0x301));
        }
        EXPECT_TRUE(QFileInfo::exists(path("dup/" + copyName)));
        QDir(path("dup")).removeRecursively();
    }
}

namespace {

constexpr qint64 kSparseSize = qint64(50) << 20;

// A file of `kSparseSize` bytes with data only in a few short stretches (one at the start, one
// in the middle, none at the end): the rest is holes, with no blocks on the disk.
bool writeSparse(const QString& path, QByteArray* expected)
{
    QDir().mkpath(QFileInfo(path).path());
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    *expected = QByteArray(kSparseSize, '\0');
    bool written = ::ftruncate(descriptor, kSparseSize) == 0;
    for (const qint64 offset : {qint64(0), qint64(20) << 20, (qint64(20) << 20) + 4096}) {
        const QByteArray data = QByteArray("data at ") + QByteArray::number(offset);
        written =
            written
            && ::pwrite(descriptor, data.constData(), size_t(data.size()), offset) == data.size();
        expected->replace(offset, data.size(), data);
    }
    return ::close(descriptor) == 0 && written;
}

qint64 allocatedBytes(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_blocks) * 512
                                                                   : -1;
}

} // namespace

// A file without data blocks arrives as one: copied on its disk, into a memory file system, and
// moved across, alone or inside a folder, its holes stay holes and its bytes are the source's.
TEST_F(FileTransferServiceTest, SparseFilesKeepTheirHoles)
{
    QByteArray expected;
    ASSERT_TRUE(writeSparse(path("src/sparse.img"), &expected));
    if (allocatedBytes(path("src/sparse.img")) >= kSparseSize / 2)
        GTEST_SKIP() << "this file system keeps no holes";
    ASSERT_TRUE(writeSparse(path("src/folder/inner.img"), &expected));
    QTemporaryDir memory("/dev/shm/tp-sparse-XXXXXX");
    const bool otherVolume = memory.isValid() && deviceOf(memory.path()) != deviceOf(path(""));

    struct Case {
        const char* name;
        QString source;
        QString destination;
        FileTransferOperation operation;
        QString arrived;
    };
    QList<Case> cases{
        {"file copied", path("src/sparse.img"), "copies", FileTransferOperation::copy,
         path("copies/sparse.img")},
        {"folder copied", path("src/folder"), "copies", FileTransferOperation::copy,
         path("copies/folder/inner.img")},
    };
    if (otherVolume) {
        cases.append({"file copied to memory", path("src/sparse.img"), memory.path(),
                      FileTransferOperation::copy, memory.filePath("sparse.img")});
        cases.append({"folder moved from memory", memory.filePath("moved"), "moved",
                      FileTransferOperation::move, path("moved/moved/inner.img")});
        ASSERT_TRUE(writeSparse(memory.filePath("moved/inner.img"), &expected));
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QDir().mkpath(test.destination.startsWith('/') ? test.destination : path(test.destination));
        const FileTransferOutcome outcome = run({test.source}, test.destination, test.operation);
        ASSERT_EQ(outcome.succeeded.size(), 1);
        EXPECT_EQ(QFileInfo(test.arrived).size(), kSparseSize);
        EXPECT_LT(allocatedBytes(test.arrived), qint64(1) << 20);
        EXPECT_TRUE(contents(test.arrived) == expected);
    }
}

// Every thread of the shared blocking pool stuck, as on mounts that stopped answering: a copy
// and a move still run to their end, since the engine waits only on threads of its own.
TEST_F(FileTransferServiceTest, CopiesNeedNoThreadOfTheSharedBlockingPool)
{
    write("src/a.txt", "a");
    write("src/b/inner.txt", "b");
    QDir().mkpath(path("dest"));
    TestSupport::PoolHold stuck(*BlockingWorkPool::instance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck.allHeld(); }, 10000));
    FileTransferOutcome outcome = run({"src/a.txt", "src/b"}, "dest", FileTransferOperation::copy);
    EXPECT_EQ(outcome.succeeded.size(), 2);
    outcome = run({"dest/a.txt"}, "", FileTransferOperation::move);
    EXPECT_EQ(outcome.succeeded.size(), 1);
    EXPECT_EQ(contents(path("a.txt")), "a");
    EXPECT_EQ(contents(path("dest/b/inner.txt")), "b");
}
