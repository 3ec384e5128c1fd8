// The transfer engine of the remote tab against real servers on loopback: servers that answer
// reads short, and servers killed in the middle of an upload.

#include "Features/RemoteBrowser/ViewModels/RemoteTransferService.h"

#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"

#include "CuttingRemoteFileSystem.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/RcloneSftpServer.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"
#include "Support/VsftpdServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>

#include <iostream>
#include <string>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;
using Level = RemoteActivityLog::Level;

namespace {

// The i / 7 term keeps the sequence from repeating every 256 bytes: byte 0 is 0, byte 256 is (256
// * 131 + 36) & 0xff = 36. It repeats after 1792 bytes, and 32 KiB is no multiple of that, so a 32
// KiB block written one block too early or too late no longer compares equal.
QByteArray patternBytes(qsizetype size)
{
    // The loop below writes every byte, so the buffer needs no first fill.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// Cuts the engine's waits to 10 ms for each retry pause and none elsewhere. The loop takes each
// pause by reference because it writes into the timings it returns.
RemoteTransferService::Timings quickTimings()
{
    RemoteTransferService::Timings timings;
    for (auto& pause : timings.retryPauses)
        pause = std::chrono::milliseconds(10);
    timings.afterFile = timings.beforeRetryPass = timings.afterRetryEntry =
        std::chrono::milliseconds(0);
    return timings;
}

// Collects what one engine run reports: the engine writes the progress through a pointer and the
// lines through the handler. Both point into this object, so it has to stay where it is until the
// run's future has finished.
struct Batch {
    QList<std::pair<QString, Level>> lines;
    FileTransferProgress progress;

    RemoteTransferService::LogHandler logger()
    {
        return [this](const QString& message, Level level) { lines.append({message, level}); };
    }
    QString text() const
    {
        QStringList all;
        for (const auto& line : lines)
            all.append(line.first);
        return all.join(u'\n');
    }
    // Compares the whole message and ignores the level, so a summary with another count, or one
    // that only contains the text, does not match.
    bool logged(const QString& message) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& line) { return line.first == message; });
    }
};

TEST(RemoteTransferShortReplies, ADownloadFromAServerThatAnswersShortKeepsItsPipelineFull)
{
    RcloneSftpServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto local = TestSupport::makeScratchDir();
    auto hostKeys = std::make_shared<HostKeyStore>(local->filePath("hostkeys.json"));
    // The client below is given this same store, so the server's key is put into it before the
    // client connects.
    hostKeys->verify("127.0.0.1", server.port(), server.hostKeyFingerprint(), "ssh-ed25519")
        .waitForFinished();
    // Larger than every read in flight together, and no multiple of the server's 32 KiB.
    const QByteArray payload = patternBytes(6 * 1024 * 1024 + 4321);
    // Written straight to the server's folder on disk, so only the download goes through the
    // client.
    TestSupport::writeFile(server.rootPath() + "/big.bin", payload);

    auto client = std::make_shared<SFTPRemoteFileSystem>(
        "127.0.0.1", server.port(), RcloneSftpServer::userName, RcloneSftpServer::password,
        RemoteServerMessageHandler{}, hostKeys);
    client->connect().waitForFinished();
    RemoteTransferService engine(quickTimings());
    Batch batch;
    QDir().mkpath(local->filePath("down"));
    QFuture<void> run = engine.executeDownload(client, {{"/big.bin", "big.bin", false}},
                                               QUrl::fromLocalFile(local->filePath("down")),
                                               &batch.progress, {}, batch.logger());
    ASSERT_TRUE(await(run));
    // One file was asked for, so the summary has to name exactly one as done.
    EXPECT_TRUE(batch.logged(L10n::format("remote.activity.batch.done %lld", {"1"})))
        << batch.text().toStdString();
    EXPECT_EQ(readAll(local->filePath("down/big.bin")), payload);
    // About one request per 32 KiB answer, plus the first window's rests: a pipeline that started
    // over after every short answer would have sent its whole window again each time.
    const qint64 answers = (payload.size() + 32 * 1024 - 1) / (32 * 1024);
    // The payload is 6,295,777 bytes, 192 full answers of 32 KiB and a rest, so the rounding up
    // gives 193. With the 64 added, the limit is 257 requests.
    EXPECT_LE(client->readRequestsSent(), answers + 2 * 32) << client->readRequestsSent();
    client->disconnect().waitForFinished();
}

} // namespace

namespace {

// A batch of one large file into `folder` whose upload is cut half-way by `cut`; the server is
// back when `bringBack` returns, called at once or, with `afterTheCleanUp`, once the engine has
// dealt with the cut upload (its clean-up and reconnects met the server down). The local file of
// the server's folder must never appear cut.
void expectACutUploadLeavesNoFileAndARetryCompletes(const std::shared_ptr<RemoteFileSystem>& client,
                                                    const QString& remoteFolder,
                                                    const QString& serverFolder,
                                                    const std::function<void()>& cut,
                                                    const std::function<void()>& bringBack,
                                                    bool afterTheCleanUp = false)
{
    const auto local = TestSupport::makeScratchDir();
    // The payload is twelve times the 2 MiB handed to the cutting wrapper below, so most of the
    // file is still unsent when the cut comes.
    const QByteArray payload = patternBytes(24 * 1024 * 1024 + 123);
    const QString source = local->filePath("cut.bin");
    TestSupport::writeFile(source, payload);
    // The engine gets this wrapper instead of the client, so the cut falls inside a running
    // upload. The test follows it through wasCut() and holdsAnUpload(), and reopen() lets it go
    // on.
    auto cutting = std::make_shared<CuttingRemoteFileSystem>(client, 2 * 1024 * 1024, cut);
    RemoteTransferService::Timings timings;
    // These three pauses add up to 2.1 s. With the 10 ms pauses of quickTimings() the attempts
    // could be used up before a restarted server answers again.
    timings.retryPauses[0] = std::chrono::milliseconds(300);
    timings.retryPauses[1] = std::chrono::milliseconds(600);
    timings.retryPauses[2] = std::chrono::milliseconds(1200);
    timings.afterFile = timings.afterRetryEntry = std::chrono::milliseconds(0);
    timings.beforeRetryPass = std::chrono::milliseconds(100);
    RemoteTransferService engine(timings, "test://cut@" + remoteFolder);
    Batch batch;
    // The upload runs on while this function goes on, and the waits below keep the event loop
    // turning meanwhile. Everything it points to lives in this function, which is why the run is
    // awaited before the results are read.
    QFuture<void> run = engine.executeUpload(cutting, {{QUrl::fromLocalFile(source), false}},
                                             remoteFolder, &batch.progress, {}, batch.logger());
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutting->wasCut(); }, 60'000));
    // Looked at after the cut and before reopen(): the part sent so far must not stand under the
    // final name, where it would pass for the whole file.
    EXPECT_FALSE(QFileInfo::exists(serverFolder + "/cut.bin")) << "a cut file under its name";
    if (afterTheCleanUp) {
        // Holding an upload is the sign that the engine is through with the cut one and has begun
        // another attempt. Bringing the server back earlier would let the clean-up succeed, and
        // the case of a server that is down during it would go untested.
        ASSERT_TRUE(QTest::qWaitFor([&] { return cutting->holdsAnUpload(); }, 60'000));
    }
    // The server comes back before reopen(), so an upload held by the wrapper goes on against a
    // running server.
    bringBack();
    cutting->reopen();
    ASSERT_TRUE(await(run));
    // Either line counts as success, since the file may get through within the batch or only in
    // the retry pass.
    EXPECT_TRUE(batch.logged(L10n::format("remote.activity.batch.done %lld", {"1"}))
                || batch.logged(L10n::format("remote.activity.retry.success %@", {"cut.bin"})))
        << batch.text().toStdString();
    EXPECT_EQ(readAll(serverFolder + "/cut.bin"), payload);
    // The cut attempt's temporary went with the retry.
    EXPECT_EQ(QDir(serverFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"cut.bin"});
}

TEST(RemoteTransferCutUploads, SftpServerKilledMidUploadThenBack)
{
    SshdTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto local = TestSupport::makeScratchDir();
    auto hostKeys = std::make_shared<HostKeyStore>(local->filePath("hostkeys.json"));
    server.trustHostKey(*hostKeys);
    // The server works on real paths of this machine, so the same path serves as the remote folder
    // and as the local one to check. The random part keeps runs from meeting each other's files.
    const QString root =
        server.userHome() + "/tp-cut-" + QUuid::createUuid().toString(QUuid::Id128);
    server.createFoldersAsUser({root}, hostKeys);
    // Removes the folder on the disk and not through the client, so it also works when the test
    // stops while the server is down.
    const auto cleanup = qScopeGuard([&] { QDir(root).removeRecursively(); });
    auto client = std::make_shared<SFTPRemoteFileSystem>(
        "127.0.0.1", server.port(), SshdTestServer::userName, SshdTestServer::password,
        RemoteServerMessageHandler{}, hostKeys);
    client->setReconnectPause(std::chrono::milliseconds(10));
    client->connect().waitForFinished();
    // The client keeps the port it was built with, so the restarted server has to listen on the
    // same one. The ASSERT_TRUE in the second lambda leaves only that lambda; the helper goes on
    // and its own checks report the outcome.
    expectACutUploadLeavesNoFileAndARetryCompletes(
        client, root, root, [&] { server.kill(); },
        [&] {
            QString restartError;
            ASSERT_TRUE(server.restart(&restartError)) << restartError.toStdString();
        });
    client->disconnect().waitForFinished();
}

// A client of `server` over FTP or FTPS that reconnects after 10 ms, connected.
std::shared_ptr<FTPRemoteFileSystem> connectedClient(VsftpdServer& server, bool tls)
{
    FTPClientOptions options;
    options.reconnectPause = std::chrono::milliseconds(10);
    // The server's own certificate is added as a trusted one, since no public authority vouches
    // for it.
    if (tls)
        options.additionalCaCertificates = {server.certificate()};
    auto client = std::make_shared<FTPRemoteFileSystem>(
        tls ? FTPRemoteFileSystem::Variant::ftps : FTPRemoteFileSystem::Variant::ftp, "127.0.0.1",
        server.port(), VsftpdServer::user, VsftpdServer::password, RemoteServerMessageHandler{},
        options);
    client->connect().waitForFinished();
    return client;
}

TEST(RemoteTransferCutUploads, FtpAndFtpsSessionsKilledMidUpload)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        VsftpdServer server(tls);
        ASSERT_TRUE(server.isRunning());
        server.makeFolder("/up");
        const auto client = connectedClient(server, tls);
        // Only the sessions are dropped and the server keeps listening, so there is nothing to
        // bring back and the last lambda is empty.
        expectACutUploadLeavesNoFileAndARetryCompletes(
            client, "/up", server.localPath("/up"), [&] { server.dropSessions(); }, [] {});
        client->disconnect().waitForFinished();
    }
}

TEST(RemoteTransferCutUploads, FtpAndFtpsServersRestartedMidUploadComeBackByThemselves)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        VsftpdServer server(tls);
        ASSERT_TRUE(server.isRunning());
        server.makeFolder("/up");
        const auto client = connectedClient(server, tls);
        // The upload's own reconnect and the clean-up's requests meet the server down.
        expectACutUploadLeavesNoFileAndARetryCompletes(
            client, "/up", server.localPath("/up"), [&] { server.kill(); },
            [&] { ASSERT_TRUE(server.restart()); }, true);
        client->disconnect().waitForFinished();
    }
}

} // namespace

namespace {

// The data folder travels under a name of its own, and the child copies it into XDG_DATA_HOME in
// the test body, replacing whatever its start-up left there.
const char* const kOwnerDataHome = "TESSAPLUME_UPLOAD_OWNER_DATA_HOME";
const char* const kOwnerServer = "TESSAPLUME_UPLOAD_OWNER_SERVER";
const char* const kOwnerPath = "TESSAPLUME_UPLOAD_OWNER_PATH";

// Run only inside the process the owner test starts: another app process with the same data
// folder, whose upload of a temporary runs until the test ends the process, as a crash would.
TEST(RemoteUploadOwners, DISABLED_ChildRunsAnUpload)
{
    // Without the parent's variables, as when someone runs all disabled tests by hand, this stops
    // before the journal is touched.
    ASSERT_FALSE(qEnvironmentVariable(kOwnerDataHome).isEmpty());
    qputenv("XDG_DATA_HOME", qgetenv(kOwnerDataHome));
    RemoteUploadJournal::record(qEnvironmentVariable(kOwnerServer),
                                qEnvironmentVariable(kOwnerPath));
    // std::endl flushes. Output to a pipe is buffered, so without the flush the parent would not
    // see the word while this process waits below. It is printed after the entry is recorded, so
    // the parent can rely on the entry.
    std::cout << "recorded" << std::endl;
    std::string line;
    // Blocks until the parent kills this process, or until the pipe closes because the parent is
    // gone, so the child does not outlive it for long.
    std::getline(std::cin, line);
}

TEST(RemoteUploadOwners, AnotherProcesssRunningUploadStaysUntilThatProcessEnds)
{
    SshdTestServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const auto local = TestSupport::makeScratchDir();
    auto hostKeys = std::make_shared<HostKeyStore>(local->filePath("hostkeys.json"));
    server.trustHostKey(*hostKeys);
    const QString root =
        server.userHome() + "/tp-owners-" + QUuid::createUuid().toString(QUuid::Id128);
    server.createFoldersAsUser({root}, hostKeys);
    const auto cleanup = qScopeGuard([&] { QDir(root).removeRecursively(); });
    // The child records its entry under this key and the engine below is built with it, so both
    // speak of the same server.
    const QString serverKey = "sftp://owners@" + root;
    // The other process's upload has written part of its temporary so far.
    const QString theirs =
        root + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".tptmp";
    // No real upload stands behind this file: it and the child's journal entry together play the
    // other process's part.
    TestSupport::writeFile(theirs, "half of theirs");

    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kOwnerDataHome, qEnvironmentVariable("XDG_DATA_HOME"));
    environment.insert(kOwnerServer, serverKey);
    environment.insert(kOwnerPath, theirs);
    other.setProcessEnvironment(environment);
    // Starts this same test binary again. The DISABLED_ prefix keeps the child's test out of
    // normal runs, so the first flag is needed for the filter to run it.
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=RemoteUploadOwners.DISABLED_ChildRunsAnUpload"});
    // Ends the child on every way out of the test, also when an assertion returns early.
    const auto stopOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(10'000);
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return other.readAllStandardOutput().contains("recorded") || !other.isOpen(); },
        30'000));
    // The wait above can also end without the word. A child that is already gone would make its
    // temporary a leftover, and the first upload's check would then test the wrong case.
    ASSERT_EQ(other.state(), QProcess::Running);

    auto client = std::make_shared<SFTPRemoteFileSystem>(
        "127.0.0.1", server.port(), SshdTestServer::userName, SshdTestServer::password,
        RemoteServerMessageHandler{}, hostKeys);
    client->connect().waitForFinished();
    RemoteTransferService engine(quickTimings(), serverKey);
    // Each call uploads a file that holds its own name, with a fresh Batch, so the expected count
    // is one each time.
    const auto upload = [&](const QString& name) {
        TestSupport::writeFile(local->filePath(name), name.toUtf8());
        Batch batch;
        QFuture<void> run =
            engine.executeUpload(client, {{QUrl::fromLocalFile(local->filePath(name)), false}},
                                 root, &batch.progress, {}, batch.logger());
        EXPECT_TRUE(await(run));
        EXPECT_TRUE(batch.logged(L10n::format("remote.activity.batch.done %lld", {"1"})))
            << batch.text().toStdString();
    };

    // An upload of this process into the same folder leaves the running one alone.
    upload("mine.txt");
    EXPECT_EQ(readAll(theirs), "half of theirs");
    EXPECT_EQ(readAll(root + "/mine.txt"), "mine.txt");

    // The other process ends without a word: its temporary is a leftover now, and goes.
    other.kill();
    // kill() only sends the signal. The second upload has to start after the process has really
    // ended, or the temporary could still count as belonging to a running one.
    ASSERT_TRUE(other.waitForFinished(10'000));
    upload("second.txt");
    // The engine was built while the other process still ran, so it has to notice the ended owner
    // during this upload and not only when it is constructed.
    EXPECT_FALSE(QFileInfo::exists(theirs));
    // Temporaries start with a dot, so QDir::Hidden is needed to see one left behind, be it the
    // other process's or one of these two uploads' own. The list comes sorted by name.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"mine.txt", "second.txt"}));
    client->disconnect().waitForFinished();
}

} // namespace
