/*
 * Runs uploads and downloads against an in-memory remote and checks the files, attempt counts and
 * log lines they leave, then the journal and lock files that note temporaries on the local disk.
 * The fixture holds one scratch folder, one remote, one progress object and a service without
 * pauses, and its upload() takes a batch to the end and hands back the error. A test sets up files
 * and scripted failures first and starts the transfer after, because the attempts use the failures
 * up. The journal tests work on real files under AppFolders::applicationSupport(), so each takes a
 * server name of its own to tell its entries from the rest.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"

#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"
#include "Infrastructure/Platform/AppFolders.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "InMemoryRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace RemoteBrowserTestSupport;
using Level = RemoteActivityLog::Level;

namespace {

// Takes the waiting out of retries, so a test that scripts five timeouts for one file need not sit
// through the pauses between the attempts.
RemoteTransferService::Timings quickTimings()
{
    RemoteTransferService::Timings timings;
    // The reference matters: a copy would be zeroed and the default pauses kept.
    for (auto& pause : timings.retryPauses)
        pause = std::chrono::milliseconds(0);
    timings.afterFile = timings.beforeRetryPass = timings.afterRetryEntry =
        std::chrono::milliseconds(0);
    return timings;
}

class RemoteTransferServiceTest : public ::testing::Test {
protected:
    void SetUp() override { m_local = TestSupport::makeScratchDir(); }

    // The handler holds a bare `this` and appends without a lock, so it must not be called once
    // the fixture is gone or while the test reads m_lines.
    RemoteTransferService::LogHandler logger()
    {
        return [this](const QString& message, Level level) { m_lines.append({message, level}); };
    }
    // Text and level must both match, so a line logged at another level does not count. Order and
    // repeats are not looked at.
    bool logged(const QString& message, Level level) const
    {
        return m_lines.contains({message, level});
    }
    // A count of 3 gives f1.txt to f3.txt holding "1", "2" and "3", so the content of a remote
    // file tells which local file it came from.
    QList<QUrl> localFiles(int count)
    {
        QList<QUrl> urls;
        for (int i = 1; i <= count; ++i) {
            const QString path = m_local->filePath(QStringLiteral("f%1.txt").arg(i));
            TestSupport::writeFile(path, QByteArray::number(i));
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }
    // Runs an upload of `urls` into /dst and returns the error it ended with, if any.
    std::exception_ptr upload(const QList<QUrl>& urls,
                              RemoteTransferService::ConflictHandler onConflict = {})
    {
        QList<RemoteTransferService::UploadItem> items;
        // The second field says whether the URL is a folder. This helper sends plain files only; a
        // test with a folder calls executeUpload itself.
        for (const QUrl& url : urls)
            items.append({url, false});
        QFuture<void> run = m_service.executeUpload(m_fs, items, "/dst", &m_progress,
                                                    std::move(onConflict), logger());
        // An EXPECT, since the ASSERT macros return without a value and cannot stand in a function
        // that returns one.
        EXPECT_TRUE(await(run));
        // waitForFinished() throws again what ended the run. Qt can wrap an exception that is no
        // QException in QUnhandledException, so the inner one is taken out; a caller that rethrows
        // the pointer would otherwise meet the wrapper instead of, say, a FileTransferError.
        try {
            run.waitForFinished();
        } catch (const QUnhandledException& wrapped) {
            return wrapped.exception();
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    std::unique_ptr<QTemporaryDir> m_local;
    std::shared_ptr<InMemoryRemoteFileSystem> m_fs = std::make_shared<InMemoryRemoteFileSystem>();
    FileTransferProgress m_progress;
    RemoteTransferService m_service{quickTimings()};
    // Declared last and so destroyed first: a run must have ended before its test returns, or its
    // log handler would append to a list that is gone.
    QList<std::pair<QString, Level>> m_lines;
};

TEST_F(RemoteTransferServiceTest, FilesThatKeepFailingEndInAPartialSummary)
{
    m_fs->addFolder("/dst");
    const QList<QUrl> urls = localFiles(10);
    // f3 fails four times (first pass with its retries), then once more in the retry pass;
    // f7 recovers in the retry pass.
    m_fs->failTransfers("/dst/f3.txt", 5, [] { return RemoteFileSystemError::timeout(); });
    // f5 gets the same five failures as f3 and is lost too, so three files enter the retry pass
    // and one, f7, comes out of it.
    m_fs->failTransfers("/dst/f5.txt", 5, [] { return RemoteFileSystemError::timeout(); });
    m_fs->failTransfers("/dst/f7.txt", 4, [] { return RemoteFileSystemError::timeout(); });

    // Files that fail do not make the batch throw: the run ends normally and the log tells of
    // them.
    EXPECT_FALSE(upload(urls));
    EXPECT_EQ(m_fs->attempts("/dst/f3.txt"), 5);
    EXPECT_EQ(m_fs->file("/dst/f7.txt"), "7");
    EXPECT_TRUE(logged(L10n::format("remote.activity.queue.upload %lld", {"10"}), Level::info));
    EXPECT_TRUE(logged(L10n::format("remote.activity.retry.start %lld", {"3"}), Level::info));
    EXPECT_TRUE(
        logged(L10n::format("remote.activity.retry.success %@", {"f7.txt"}), Level::success));
    // Ten files less f3 and f5 make 8 done and 2 failed.
    EXPECT_TRUE(logged(L10n::format("remote.activity.batch.partial %lld %lld", {"8", "2"}),
                       Level::warning));
    // The count takes in the failed files as well, 8 + 2, so the progress reaches its end even in
    // a partial batch.
    EXPECT_EQ(m_progress.completed(), 10);
    // The progress may stay active for a moment after the future is done, so the event loop gets
    // up to a second to settle it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_progress.isActive(); }, 1000));
}

TEST_F(RemoteTransferServiceTest, BreakersPutTheRestAsideAndPermanentErrorsAreNotRetried)
{
    m_fs->addFolder("/dst");
    const QList<QUrl> urls = localFiles(6);
    const auto dataChannel = [] { return RemoteFileSystemError::dataChannelFailure("reset"); };
    const auto denied = [] { return RemoteFileSystemError::other("Permission denied"); };
    // The number is how many attempts fail before the file goes through. Two use up one attempt in
    // each pass, so f1, f2 and f4 stay failed; the single failure of f3 leaves its retry free to
    // succeed.
    m_fs->failTransfers("/dst/f1.txt", 2, denied);
    m_fs->failTransfers("/dst/f2.txt", 2, dataChannel);
    m_fs->failTransfers("/dst/f3.txt", 1, dataChannel);
    m_fs->failTransfers("/dst/f4.txt", 2, dataChannel);

    EXPECT_FALSE(upload(urls));
    // One attempt each in the first pass (no retries), one in the retry pass.
    EXPECT_EQ(m_fs->attempts("/dst/f1.txt"), 2);
    EXPECT_EQ(m_fs->attempts("/dst/f2.txt"), 2);
    EXPECT_EQ(m_fs->file("/dst/f3.txt"), "3");
    // The data-channel breaker tripped at f4: f5 and f6 were tried only in the retry pass.
    EXPECT_TRUE(logged(L10n::format("remote.activity.circuit_breaker.data_channel %lld", {"3"}),
                       Level::error));
    // A single attempt in total proves that f5 was not touched in the first pass, for nothing was
    // scripted to make it fail.
    EXPECT_EQ(m_fs->attempts("/dst/f5.txt"), 1);
    EXPECT_EQ(m_fs->file("/dst/f6.txt"), "6");
    // f3, f5 and f6 arrive in the retry pass, while f1, f2 and f4 meet their second failure there:
    // 3 done, 3 failed.
    EXPECT_TRUE(logged(L10n::format("remote.activity.batch.partial %lld %lld", {"3", "3"}),
                       Level::warning));
}

TEST_F(RemoteTransferServiceTest, TheRetryPassFailsAFileWhoseNameIsTakenInsteadOfReplacingIt)
{
    m_fs->addFolder("/dst");
    // The remote is set to replace on rename, so it would not itself stop an upload from taking
    // over f4.txt. The other client's content survives only if the service looks at the name
    // first.
    m_fs->replaceOnRename();
    const QList<QUrl> urls = localFiles(4);
    // Three data-channel failures in a row trip the breaker, as in the test above. Each file fails
    // just once, so f1 to f3 go through in the retry pass and f4 alone is left to fail.
    for (const char* name : {"/dst/f1.txt", "/dst/f2.txt", "/dst/f3.txt"})
        m_fs->failTransfers(name, 1, [] { return RemoteFileSystemError::dataChannelFailure("x"); });
    // The breaker puts f4 aside before its name is looked at; another client's file holds it.
    m_fs->addFile("/dst/f4.txt", "theirs");

    EXPECT_FALSE(upload(urls));
    EXPECT_EQ(m_fs->file("/dst/f4.txt"), "theirs");
    EXPECT_TRUE(logged(
        L10n::format("remote.activity.retry.fail %@ %@",
                     {"f4.txt", L10n::format("remote.error.target_exists %@", {"/dst/f4.txt"})}),
        Level::error));
    EXPECT_TRUE(logged(L10n::format("remote.activity.batch.partial %lld %lld", {"3", "1"}),
                       Level::warning));
    // The whole listing is compared, so a temporary left behind or a numbered copy of f4 would
    // show up as an extra name.
    QStringList names;
    for (const RemoteFileEntry& entry : m_fs->listDirectory("/dst").result())
        names.append(entry.name);
    EXPECT_EQ(names, (QStringList{"f1.txt", "f2.txt", "f3.txt", "f4.txt"}));
}

// An object store's upload makes its object in one request: another client's object that takes
// the name meanwhile makes that request fail, and the user is asked as for a name taken at first.
TEST_F(RemoteTransferServiceTest, AnAtomicUploadAsksWhenAnotherClientsObjectTookItsName)
{
    m_fs->addFolder("/dst");
    m_fs->makeUploadsAtomic();
    // The name is taken in the middle of the request, after any check made beforehand. The
    // hasFile() test keeps the hook from putting "theirs" back when f2 is sent again to replace
    // it; the new name of f1 matches neither path.
    m_fs->whileUploading([this](const QString& path) {
        if ((path == "/dst/f1.txt" || path == "/dst/f2.txt") && !m_fs->hasFile(path))
            m_fs->addFile(path, "theirs");
    });
    QStringList asked;
    auto answer = [&](const RemoteTransferService::RemoteTransferConflict& conflict) {
        asked.append(conflict.displayPath);
        // The false at the end keeps each answer to its own file, so f2 raises a question of its
        // own and can be answered differently.
        return QtFuture::makeReadyFuture(FileTransferResolution{
            conflict.displayPath.endsWith("f1.txt") ? FileTransferConflictPolicy::keepBoth
                                                    : FileTransferConflictPolicy::replace,
            false});
    };
    EXPECT_FALSE(upload(localFiles(2), answer));
    EXPECT_EQ(asked, (QStringList{"/dst/f1.txt", "/dst/f2.txt"}));
    // Keep both leaves the other client's f1.txt alone and sends ours to the next numbered name;
    // replace puts our "2" over theirs in f2.txt.
    EXPECT_EQ(m_fs->file("/dst/f1.txt"), "theirs");
    EXPECT_EQ(m_fs->file("/dst/f1 (2).txt"), "1");
    EXPECT_EQ(m_fs->file("/dst/f2.txt"), "2");
    EXPECT_TRUE(logged(L10n::format("remote.activity.batch.done %lld", {"2"}), Level::success));
}

TEST_F(RemoteTransferServiceTest, ConflictAnswersAndTheCancelFlag)
{
    m_fs->addFolder("/dst");
    const QList<QUrl> urls = localFiles(3);
    for (const char* name : {"/dst/f1.txt", "/dst/f2.txt", "/dst/f2 (2).txt"})
        m_fs->addFile(name, "old");
    int questions = 0;
    // The true at the end applies the answer to the rest of the batch. Both f1 and f2 are taken,
    // yet the handler runs once.
    auto keepBothForAll = [&](const RemoteTransferService::RemoteTransferConflict& conflict) {
        ++questions;
        EXPECT_EQ(conflict.direction, RemoteTransferService::Direction::upload);
        return QtFuture::makeReadyFuture(
            FileTransferResolution{FileTransferConflictPolicy::keepBoth, true});
    };
    EXPECT_FALSE(upload(urls, keepBothForAll));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(m_fs->file("/dst/f1 (2).txt"), "1");
    // For f2 the name with (2) is taken as well, so the search goes on to (3).
    EXPECT_EQ(m_fs->file("/dst/f2 (3).txt"), "2");
    EXPECT_EQ(m_fs->file("/dst/f1.txt"), "old");

    // Cleared so that the cancel line looked for below can come only from the second run.
    m_lines.clear();
    // The user cancels while the first conflict is on screen; the next file sees the flag.
    auto skipOnce = [this](const RemoteTransferService::RemoteTransferConflict&) {
        m_progress.setIsCancelled(true);
        return QtFuture::makeReadyFuture(
            FileTransferResolution{FileTransferConflictPolicy::skip, false});
    };
    // The same URLs now clash again with what the first run left. That this handler is asked at
    // all shows that an answer given for all ends with its batch.
    std::exception_ptr error = upload(urls, skipOnce);
    // Must stop the test here: rethrowing a null exception_ptr is undefined behaviour.
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), FileTransferError);
    EXPECT_TRUE(logged(L10n::text("remote.activity.cancelled"), Level::warning));
}

TEST_F(RemoteTransferServiceTest, AFailedReplacingDownloadKeepsTheLocalFile)
{
    m_fs->addFolder("/src");
    m_fs->addFile("/src/a.txt", "new");
    // A hundred failures are far more than the five attempts a timing-out file gets in the tests
    // above, so this download has no chance to succeed.
    m_fs->failTransfers("/src/a.txt", 100, [] { return RemoteFileSystemError::timeout(); });
    const QString destination = m_local->filePath("down");
    TestSupport::writeFile(destination + "/a.txt", "precious");
    auto replace = [](const RemoteTransferService::RemoteTransferConflict& conflict) {
        EXPECT_TRUE(conflict.displayPath.endsWith("/down/a.txt"));
        return QtFuture::makeReadyFuture(
            FileTransferResolution{FileTransferConflictPolicy::replace, false});
    };
    QFuture<void> run =
        m_service.executeDownload(m_fs, {{"/src/a.txt", "a.txt", false}},
                                  QUrl::fromLocalFile(destination), &m_progress, replace, logger());
    ASSERT_TRUE(await(run));
    EXPECT_EQ(readAll(destination + "/a.txt"), "precious");
    // Hidden files are listed too, so that a temporary with a leading dot would be seen.
    EXPECT_EQ(QDir(destination).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt"}));

    // A name from the server that would leave the destination is never written.
    m_fs->addFile("/src/..", "evil");
    // Joined to the destination "down", the name "../escape" leads to "escape" in the scratch
    // folder, which is the path checked below. The run still ends normally: such names do not fail
    // the batch.
    QFuture<void> hostile =
        m_service.executeDownload(m_fs, {{"/src/..", "..", false}, {"/x", "../escape", false}},
                                  QUrl::fromLocalFile(destination), &m_progress, {}, logger());
    ASSERT_TRUE(await(hostile));
    EXPECT_FALSE(QFileInfo::exists(m_local->filePath("escape")));
}

TEST(RemoteTransferServiceNames, JoinAndFreeNumberedNames)
{
    struct Case {
        QString directory, name, joined;
    };
    // A slash goes in only where one is needed: an empty directory gives the bare name, and one
    // that already ends in a slash gets no second.
    for (const Case& c : {Case{"", "a", "a"}, Case{"/", "a", "/a"}, Case{"/x", "a", "/x/a"},
                          Case{"/x/", "a", "/x/a"}})
        EXPECT_EQ(RemoteTransferService::joinRemote(c.directory, c.name), c.joined);

    InMemoryRemoteFileSystem fs;
    // Takes the first numbered name, so that "a.txt" has to move on to (3).
    fs.addFile("/d/a (2).txt", "");
    struct Unique {
        QString name, expected;
    };
    // The number goes before the last dot, which splits "archive.tar.gz" into "archive.tar
    // (2).gz"; a dot at the very start begins no extension. Numbering starts at 2 even though
    // "/d/report.pdf" itself is free, so a caller has to find out first that the plain name is
    // taken.
    for (const Unique& c :
         {Unique{"report.pdf", "/d/report (2).pdf"},
          Unique{"archive.tar.gz", "/d/archive.tar (2).gz"}, Unique{"README", "/d/README (2)"},
          Unique{".profile", "/d/.profile (2)"}, Unique{"a.txt", "/d/a (3).txt"}})
        EXPECT_EQ(RemoteTransferService::uniqueRemoteDestination("/d", c.name, fs), c.expected);
}

// The three checks are independent and may overlap. A denied permission is both permanent and a
// refused creation, while "Could not create file." is a refusal that does not count as permanent.
TEST(RemoteTransferServiceClasses, PermanentDataChannelAndRefusedCreationFailures)
{
    struct Case {
        RemoteFileSystemError error;
        bool permanent;
        bool dataChannel;
        bool creationRefused;
    };
    // The checks read the message text, whatever its case: "PERMISSION DENIED" counts like its
    // lower-case form, and a plain error that says "Data connection failed" counts like a
    // dataChannelFailure. Of the two SSH_FX codes, 8 is permanent and 4 is not.
    const Case cases[] = {
        {RemoteFileSystemError::other("PERMISSION DENIED"), true, false, true},
        {RemoteFileSystemError::other("open failed: No such file"), true, false, false},
        {RemoteFileSystemError::other("SSH_FX_OP_UNSUPPORTED [code=8]"), true, false, false},
        {RemoteFileSystemError::other("SSH_FX_FAILURE [code=4]"), false, false, false},
        {RemoteFileSystemError::dataChannelFailure("reset"), false, true, false},
        {RemoteFileSystemError::other(QStringLiteral("Data connection failed")), false, true,
         false},
        {RemoteFileSystemError::timeout(), false, false, false},
        // How OpenSSH, vsftpd and Pure-FTPd refuse a new file in a folder the account cannot write.
        {RemoteFileSystemError::other("SFTP permission denied [code=3]: Permission denied"), true,
         false, true},
        {RemoteFileSystemError::other("STOR: Could not create file."), false, false, true},
        {RemoteFileSystemError::other("STOR: Can't open that file: Permission denied"), true, false,
         true},
    };
    for (const Case& c : cases) {
        // The message is added because all rows fail on the same line, and only the text tells
        // them apart.
        EXPECT_EQ(RemoteTransferService::isPermanentError(c.error), c.permanent)
            << c.error.logDescription().toStdString();
        EXPECT_EQ(RemoteTransferService::isDataChannelFailure(c.error), c.dataChannel)
            << c.error.logDescription().toStdString();
        EXPECT_EQ(RemoteTransferService::isCreationRefused(c.error), c.creationRefused)
            << c.error.logDescription().toStdString();
    }
}

} // namespace

TEST_F(RemoteTransferServiceTest, FolderURLsWithATrailingSlashAndUnsafeNamesAreKeptTrackOf)
{
    m_fs->addFolder("/dst");
    TestSupport::writeFile(m_local->filePath("pics/a.txt"), "a");
    // QUrl::fileName() is empty for a URL that ends in a slash, so a folder name taken straight
    // from it would be lost and a.txt would land in /dst itself. The local name hides the
    // fixture's upload(), which could not mark the item as a folder anyway.
    QFuture<void> upload = m_service.executeUpload(
        m_fs, {{QUrl::fromLocalFile(m_local->filePath("pics") + "/"), true}}, "/dst",
        &m_progress, {}, logger());
    ASSERT_TRUE(await(upload));
    EXPECT_EQ(m_fs->file("/dst/pics/a.txt"), "a");
    EXPECT_FALSE(m_fs->hasFile("/dst/a.txt")) << "the folder was flattened";

    // Names from the server that cannot be used here are counted and explained in the tab's log.
    m_fs->addFolder("/src");
    m_fs->addFile("/src/ok.txt", "ok");
    QDir().mkpath(m_local->filePath("down"));
    QFuture<void> download = m_service.executeDownload(
        m_fs,
        {{"/src/..", "..", false}, {"/x", "../escape", false}, {"/src/ok.txt", "ok.txt", false}},
        QUrl::fromLocalFile(m_local->filePath("down")), &m_progress, {}, logger());
    ASSERT_TRUE(await(download));
    // Two of the three names are unsafe. They are counted in one line, and the batch goes on to
    // the usable third.
    EXPECT_TRUE(
        logged(L10n::format("remote.activity.skipped_unsafe %lld", {"2"}), Level::warning));
    EXPECT_EQ(readAll(m_local->filePath("down/ok.txt")), "ok");
}

TEST_F(RemoteTransferServiceTest, CancelEndsTheSearchForAFreeNumberedName)
{
    m_fs->addFolder("/dst");
    const QList<QUrl> urls = localFiles(1);
    // Takes the plain name and then (2) to (999), the plain one standing for n = 1 because
    // numbering starts at 2. The search has a long row of taken names to pass, which gives the
    // cancel flag time to matter.
    for (int n = 1; n <= 999; ++n)
        m_fs->addFile(n == 1 ? QStringLiteral("/dst/f1.txt")
                             : QStringLiteral("/dst/f1 (%1).txt").arg(n),
                      "old");
    // The user answers "keep both", then cancels while the free name is being looked for.
    auto keepBothThenCancel = [this](const RemoteTransferService::RemoteTransferConflict&) {
        m_progress.setIsCancelled(true);
        return QtFuture::makeReadyFuture(
            FileTransferResolution{FileTransferConflictPolicy::keepBoth, false});
    };
    // The flag is already set when the search begins, so the run has to end with an error before a
    // numbered name is sent.
    std::exception_ptr error = upload(urls, keepBothThenCancel);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), FileTransferError);
    EXPECT_EQ(m_fs->attempts("/dst/f1 (2).txt"), 0);
    EXPECT_EQ(m_fs->file("/dst/f1.txt"), "old");

    int asked = 0;
    // The callback answers false three times and true at the fourth call. A count of exactly 4
    // shows that the search asks as it goes along and stops at the first yes.
    EXPECT_THROW(RemoteTransferService::uniqueRemoteDestination("/dst", "f1.txt", *m_fs,
                                                                [&] { return ++asked > 3; }),
                 FileTransferError);
    EXPECT_EQ(asked, 4);
}

// Every temporary is noted, its lock held against other processes' sweeps, before its first byte
// goes; a batch notes them many at a time (each change of the journal is a write to the disk) and
// leaves nothing noted once its files are in place.
TEST_F(RemoteTransferServiceTest, ABatchNotesItsTemporariesAheadManyInOneChange)
{
    m_fs->addFolder("/dst");
    const QString server = "test://batch@server";
    const QString data = AppFolders::applicationSupport();
    // Maps the path of each noted temporary to its lock name, for this test's server only, so
    // entries that other tests left do not count. An empty or unreadable journal gives an empty
    // map.
    const auto entriesOf = [&](const QByteArray& journal) {
        QHash<QString, QString> lockOf;
        for (const QJsonValue& entry : QJsonDocument::fromJson(journal).array()) {
            if (entry["server"].toString() == server)
                lockOf.insert(entry["path"].toString(), entry["lock"].toString());
        }
        return lockOf;
    };
    QSet<QByteArray> journals;
    QSet<QString> locks;
    QStringList unguarded;
    // Runs while a file is being sent, the one moment when both the note and the held lock can be
    // seen from outside.
    m_fs->whileUploading([&](const QString& temporary) {
        const QByteArray journal = readAll(data + "/remote-uploads.json");
        journals.insert(journal);
        const QString lock = entriesOf(journal).value(temporary);
        locks.insert(lock);
        // flock() ties a lock to the open file, not to the process, so this second open competes
        // with the service's own lock just as another process would.
        const int descriptor =
            ::open(QFile::encodeName(data + "/remote-upload-locks/" + lock).constData(), O_RDONLY);
        // The empty name is tested first because the path would then be the lock folder itself,
        // which opens without error. If the shared lock is granted, nobody holds the exclusive
        // one, and the temporary was unguarded. LOCK_NB makes the probe return at once instead of
        // waiting for the upload to end.
        if (lock.isEmpty() || descriptor < 0 || ::flock(descriptor, LOCK_SH | LOCK_NB) == 0)
            unguarded.append(temporary);
        // Closing also gives back a shared lock that the probe did get.
        if (descriptor >= 0)
            ::close(descriptor);
    });
    RemoteTransferService service(quickTimings(), server);
    QList<RemoteTransferService::UploadItem> items;
    for (const QUrl& url : localFiles(100))
        items.append({url, false});
    ASSERT_TRUE(await(service.executeUpload(m_fs, items, "/dst", &m_progress, {}, logger())));

    for (int i = 1; i <= 100; ++i)
        EXPECT_EQ(m_fs->file(QStringLiteral("/dst/f%1.txt").arg(i)), QByteArray::number(i));
    EXPECT_TRUE(unguarded.isEmpty()) << unguarded.join(", ").toStdString();
    // Each distinct content is one state of the journal. At most five for a hundred uploads means
    // that one change covers twenty files on average; a note per file would give a hundred or so.
    EXPECT_LE(journals.size(), 5);
    EXPECT_TRUE(entriesOf(readAll(data + "/remote-uploads.json")).isEmpty());
    // The lock files have to go with their entries, or every batch would leave some behind.
    for (const QString& lock : locks)
        EXPECT_FALSE(QFileInfo::exists(data + "/remote-upload-locks/" + lock))
            << lock.toStdString();
}

TEST_F(RemoteTransferServiceTest, AnInterruptedUploadsTemporaryGoesWithTheNextUploadIntoItsFolder)
{
    m_fs->addFolder("/dst");
    // A killed app left its temporary noted; a user's own file of a like name is no temporary.
    const QString leftover = "/dst/.0A1B2C3D-0000-4000-8000-00000000CAFE.tptmp";
    m_fs->addFile(leftover, "cut");
    // Recording and then releasing leaves the entry in the journal with a lock that nobody holds,
    // which is how the note of a process that ended looks.
    RemoteUploadJournal::record("test://me@server", leftover);
    RemoteUploadJournal::release("test://me@server", leftover);
    // This file has the ending of a temporary but no entry in the journal, so a sweep that went by
    // names alone would delete it.
    m_fs->addFile("/dst/.notes.tptmp", "mine");
    RemoteTransferService service(quickTimings(), "test://me@server");
    // The first attempt fails after the server took nothing; the second goes through.
    m_fs->failTransfers("/dst/f1.txt", 1, [] { return RemoteFileSystemError::timeout(); });
    QFuture<void> run = service.executeUpload(m_fs, {{localFiles(1).first(), false}}, "/dst",
                                              &m_progress, {}, logger());
    ASSERT_TRUE(await(run));
    QStringList names;
    for (const RemoteFileEntry& entry : m_fs->listDirectory("/dst").result())
        names.append(entry.name);
    // Both the old leftover and whatever the failed first attempt made must be gone, and the
    // user's file must still be there.
    EXPECT_EQ(names, (QStringList{".notes.tptmp", "f1.txt"}));
    EXPECT_EQ(m_fs->file("/dst/f1.txt"), "1");
    EXPECT_TRUE(RemoteUploadJournal::leftovers("test://me@server", "/dst").isEmpty());

    // A damaged journal is moved aside, not written over.
    const QString journal = AppFolders::applicationSupport() + "/remote-uploads.json";
    // The array is never closed, so this does not parse as JSON. The reader answers with an empty
    // list instead of failing, and the text is kept under another name.
    TestSupport::writeFile(journal, "[{\"server\": 7}");
    EXPECT_TRUE(RemoteUploadJournal::leftovers("test://me@server", "/dst").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(journal));
    // The pattern counts every copy in the folder, so the check relies on no journal having been
    // moved aside there before.
    EXPECT_EQ(QDir(AppFolders::applicationSupport())
                  .entryList({"remote-uploads.json.corrupt-*"}, QDir::Files)
                  .size(),
              1);
}

namespace {

// Journals as other processes, hosts and earlier versions leave them: which temporaries are
// leftovers a sweep may remove, and which belong to an upload that may still run.
TEST(RemoteUploadJournalOwners, OnlyTemporariesWhoseOwnerEndedAreLeftovers)
{
    const QString data = AppFolders::applicationSupport();
    const QString host = QSysInfo::machineHostName();
    // A process that ends at once supplies the pid of an owner known to be gone. QProcess gives 0
    // when its process no longer runs; the number used then is higher than any pid Linux or macOS
    // hands out.
    QProcess ended;
    ended.start("true", QStringList());
    ASSERT_TRUE(ended.waitForFinished(10'000));
    const qint64 endedProcess = ended.processId() > 0 ? ended.processId() : 999'999'999;
    // A lock file nobody holds: its owner ended, wherever it ran.
    QDir().mkpath(data + "/remote-upload-locks");
    TestSupport::writeFile(data + "/remote-upload-locks/free.lock", {});
    struct Row {
        const char* name;
        QJsonObject owner;
        bool leftover;
    };
    // Pid 1 runs as long as the system does, so it stands for a living owner. On another host a
    // pid cannot be checked, so that entry is kept unless its lock is free. A free lock settles
    // the matter by itself: "living-here-free" is a leftover although pid 1 is alive. An entry
    // without any owner counts as a leftover too.
    const Row rows[] = {
        {"earlier-version", {}, true},
        {"ended-here", {{"host", host}, {"pid", double(endedProcess)}}, true},
        {"living-here", {{"host", host}, {"pid", 1.0}}, false},
        {"elsewhere", {{"host", host + ".elsewhere"}, {"pid", 1.0}}, false},
        {"elsewhere-free",
         {{"host", host + ".elsewhere"}, {"pid", 1.0}, {"lock", "free.lock"}},
         true},
        {"living-here-free", {{"host", host}, {"pid", 1.0}, {"lock", "free.lock"}}, true},
    };
    QJsonArray journal;
    for (const Row& row : rows) {
        QJsonObject entry = row.owner;
        entry.insert("server", "test://owners");
        entry.insert("path", QStringLiteral("/dst/.%1.tptmp").arg(row.name));
        journal.append(entry);
    }
    // Replaces the whole journal, entries of other servers included, so the rows are all it holds.
    TestSupport::writeFile(data + "/remote-uploads.json", QJsonDocument(journal).toJson());
    const QStringList leftovers = RemoteUploadJournal::leftovers("test://owners");
    for (const Row& row : rows)
        EXPECT_EQ(leftovers.contains(QStringLiteral("/dst/.%1.tptmp").arg(row.name)), row.leftover)
            << row.name;
    // The folder argument narrows the list. Every row lies in /dst, so that folder gives the same
    // list and any other gives none.
    EXPECT_EQ(RemoteUploadJournal::leftovers("test://owners", "/dst"), leftovers);
    EXPECT_TRUE(RemoteUploadJournal::leftovers("test://owners", "/elsewhere").isEmpty());
}

// Lock files whose entries went with a damaged journal: the sweep of a connection removes those
// that no upload holds, and the held ones once their uploads let go of them.
TEST(RemoteUploadJournalOwners, LocksOfALostJournalGoOnceNoUploadHoldsThem)
{
    const QString data = AppFolders::applicationSupport();
    const QString locks = data + "/remote-upload-locks";
    const QString server = "test://locks";
    // The first lock is let go and the second stays held by this process, so one upload looks
    // ended and the other still running.
    RemoteUploadJournal::record(server, "/dst/.ended.tptmp");
    RemoteUploadJournal::release(server, "/dst/.ended.tptmp");
    RemoteUploadJournal::record(server, "/dst/.running.tptmp");
    QHash<QString, QString> lockOf;
    // The lock names have to be read now: once the journal is damaged, nothing else links them to
    // their temporaries.
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(readAll(data + "/remote-uploads.json")).array())
        lockOf.insert(entry["path"].toString(), entry["lock"].toString());
    const QString ended = lockOf.value("/dst/.ended.tptmp");
    const QString running = lockOf.value("/dst/.running.tptmp");
    ASSERT_FALSE(ended.isEmpty());
    ASSERT_FALSE(running.isEmpty());
    // Another process's upload runs, holding a lock of its own.
    TestSupport::writeFile(locks + "/theirs.lock", {});
    // A descriptor opened here, outside the journal's code, stands in for the other process, since
    // flock() treats separately opened files as separate holders.
    const int theirs = ::open(QFile::encodeName(locks + "/theirs.lock").constData(), O_RDONLY);
    ASSERT_GE(theirs, 0);
    ASSERT_EQ(::flock(theirs, LOCK_EX | LOCK_NB), 0);
    TestSupport::writeFile(data + "/remote-uploads.json", "[{\"server\": 7}");

    auto fs = std::make_shared<InMemoryRemoteFileSystem>();
    RemoteTransferService service(quickTimings(), server);
    const auto sweep = [&] { EXPECT_TRUE(await(service.removeInterruptedUploads(fs))); };
    const auto present = [&](const QString& name) {
        return QFileInfo::exists(locks + u'/' + name);
    };
    // With the entries lost, the lock itself is all that tells a running upload from an ended one.
    sweep();
    EXPECT_FALSE(present(ended));
    EXPECT_TRUE(present(running));
    EXPECT_TRUE(present("theirs.lock"));

    // Releasing has to work although the entry is no longer in the journal; closing the descriptor
    // drops the other lock. Nothing is held after that, so the second sweep clears both files.
    RemoteUploadJournal::release(server, "/dst/.running.tptmp");
    ::close(theirs);
    sweep();
    EXPECT_FALSE(present(running));
    EXPECT_FALSE(present("theirs.lock"));
}

} // namespace
