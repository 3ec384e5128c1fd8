/*
 * Runs the FTP client against a real vsftpd, once over plain FTP and once over TLS, to cover what
 * a scripted server cannot: real logins, files on disk, restarts and certificates. The fixture
 * gives each test its own server, a transcript of the client's activity lines and a scratch
 * folder, and builds clients suited to the variant under test. Results are checked from several
 * sides: what the client returns, what lies in the server's folder, what the server logged and
 * what the transcript holds. A separate test outside the fixture covers certificates that the
 * client must refuse.
 */
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/AwaitRemoteFuture.h"
#include "Support/RefusingPort.h"
#include "Support/TestSupport.h"
#include "Support/VsftpdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Level = RemoteActivityLog::Level;
using namespace std::chrono_literals;
using RemoteFuture::await;
using RemoteFuture::awaitError;

// The activity lines a client reports, collected from its worker thread.
class Transcript {
public:
    // The handler holds a plain pointer to the transcript. In the fixture the transcript is a
    // member, so it outlives the clients, which are locals of the test body.
    RemoteServerMessageHandler handler()
    {
        return [this](const QString& message, Level level) {
            std::lock_guard lock(m_mutex);
            m_lines.append({message, level});
        };
    }
    // Returns a copy made under the lock, so the caller can go through it while the client adds
    // more lines.
    QList<std::pair<QString, Level>> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Takes the lock only through lines(). Locking here as well would deadlock, since std::mutex
    // cannot be locked twice by the same thread.
    QStringList messages() const
    {
        QStringList result;
        for (const auto& [message, level] : lines())
            result.append(message);
        return result;
    }
    // Called between finished requests, so that the checks that follow see only the lines of later
    // ones.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<std::pair<QString, Level>> m_lines;
};

// Produces repeatable bytes in which misplaced pieces show up. The factor 131 alone would repeat
// every 256 bytes, so swapped blocks of 64 KiB would look the same; adding i / 7 shifts the
// sequence. For example, index 1 gives 131, index 2 gives 262 - 256 = 6 and index 7 gives 918 -
// 768 = 150.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

// A file that cannot be opened reads as empty, so this suits only comparisons with contents that
// are not empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the listing, so comparing the names also checks the sorting.
QStringList names(const QList<RemoteFileEntry>& entries)
{
    QStringList result;
    for (const RemoteFileEntry& entry : entries)
        result.append(entry.name);
    return result;
}

// Each test runs once per variant, and googletest builds a new fixture for every run, so no server
// state carries over from one to the next.
class FTPRemoteFileSystemTest : public ::testing::TestWithParam<FTPRemoteFileSystem::Variant> {
protected:
    bool tls() const { return GetParam() == FTPRemoteFileSystem::Variant::ftps; }

    FTPClientOptions options() const
    {
        // Generous: vsftpd starts a process and a TLS session per connection, which a loaded
        // machine makes slow; the failure cases here are refusals, not timeouts.
        FTPClientOptions options;
        options.controlConnectTimeout = 20s;
        options.replyTimeout = 30s;
        options.reconnectPause = 10ms;
        // The server's own certificate is added to the trusted ones; without it the TLS connection
        // would be refused, as the last test in the file shows.
        if (tls())
            options.additionalCaCertificates = {server.certificate()};
        return options;
    }

    // The host and the user name are padded with white space that the client has to strip before
    // use. A negative port stands for the running server's own port, so that other values, even
    // invalid ones such as 65,536, reach the client unchanged.
    std::unique_ptr<FTPRemoteFileSystem>
    makeClient(FTPClientOptions clientOptions, const QString& password = VsftpdServer::password,
               int port = -1)
    {
        return std::make_unique<FTPRemoteFileSystem>(
            GetParam(), QStringLiteral(" 127.0.0.1\n"), port < 0 ? server.port() : port,
            QStringLiteral("\t") + VsftpdServer::user, password, transcript.handler(),
            std::move(clientOptions));
    }

    std::unique_ptr<FTPRemoteFileSystem> connectedClient()
    {
        auto client = makeClient(options());
        await(client->connect());
        return client;
    }

    // Members are initialised in this order. Calling tls() this early works because it reads only
    // the test parameter and no other member.
    VsftpdServer server{tls()};
    Transcript transcript;
    std::unique_ptr<QTemporaryDir> local = TestSupport::makeScratchDir();
};

} // namespace

TEST_P(FTPRemoteFileSystemTest, LogsInAndMovesFilesBothWaysWithProgress)
{
    ASSERT_TRUE(server.isRunning());
    auto client = connectedClient();
    EXPECT_EQ(await(client->homeDirectory()), QStringLiteral("/"));

    const QStringList transcriptLines = transcript.messages();
    EXPECT_TRUE(transcriptLines.contains(QStringLiteral("→ USER tpftptest")));
    EXPECT_TRUE(transcriptLines.contains(QStringLiteral("→ PASS ****")));
    EXPECT_TRUE(transcriptLines.contains(QStringLiteral("→ TYPE I")));
    // Searches the whole transcript and not just the PASS line, so the password may not turn up in
    // another message either.
    EXPECT_FALSE(transcriptLines.join(u'\n').contains(QString::fromUtf8(VsftpdServer::password)));

    // One byte over a chunk: two chunks, progress only grows and ends at the total.
    const QByteArray contents = pattern(65'537);
    const QString source = local->filePath("source.bin");
    TestSupport::writeFile(source, contents);
    await(client->createDirectory("/docs"));
    QList<std::pair<qint64, std::optional<qint64>>> uploadProgress;
    await(client->uploadFile(QUrl::fromLocalFile(source), "/docs/data file.bin",
                             [&](qint64 done, std::optional<qint64> total) {
                                 uploadProgress.append({done, total});
                             }));
    // One piece of the file at a time, the last at its size.
    EXPECT_EQ(uploadProgress,
              (QList<std::pair<qint64, std::optional<qint64>>>{{65'537, 65'537}}));
    EXPECT_EQ(readAll(server.localPath("/docs/data file.bin")), contents);

    await(client->createDirectory("/docs/sub10"));
    await(client->createDirectory("/docs/sub2"));
    const QList<RemoteFileEntry> entries = await(client->listDirectory("/docs"));
    // Folders come before files, and numbers inside names are compared by value: sub2 precedes
    // sub10, although a plain text comparison would put sub10 first.
    EXPECT_EQ(names(entries), QStringList({"sub2", "sub10", "data file.bin"}));
    EXPECT_EQ(entries.last().path, QStringLiteral("/docs/data file.bin"));
    EXPECT_EQ(entries.last().size, 65'537);
    EXPECT_TRUE(entries.first().isDirectory);

    const QString target = local->filePath("copy.bin");
    qint64 lastDone = 0;
    std::optional<qint64> lastTotal;
    // Because lastDone starts at 0 and each call must exceed it, a call that reports 0 bytes or
    // repeats a value fails the test.
    await(client->downloadFile("/docs/data file.bin", QUrl::fromLocalFile(target),
                               [&](qint64 done, std::optional<qint64> total) {
                                   EXPECT_GT(done, lastDone);
                                   lastDone = done;
                                   lastTotal = total;
                               }));
    EXPECT_EQ(readAll(target), contents);
    EXPECT_EQ(lastDone, 65'537);
    EXPECT_EQ(lastTotal, 65'537);

    // Empty files move with no progress call.
    TestSupport::writeFile(local->filePath("empty"), {});
    int calls = 0;
    const auto count = [&](qint64, std::optional<qint64>) { ++calls; };
    await(client->uploadFile(QUrl::fromLocalFile(local->filePath("empty")), "/empty", count));
    await(
        client->downloadFile("/empty", QUrl::fromLocalFile(local->filePath("empty.copy")), count));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(QFile::exists(local->filePath("empty.copy")));
    EXPECT_TRUE(await(client->listDirectory("/docs/sub2")).isEmpty());

    // After a deliberate disconnect a request has to fail with this error instead of bringing the
    // connection back.
    await(client->disconnect());
    EXPECT_EQ(awaitError(client->listDirectory("/")),
              RemoteFileSystemError::connection("not connected"));
}

TEST_P(FTPRemoteFileSystemTest, ExistsRenamesCreatesAndDeletesTrees)
{
    ASSERT_TRUE(server.isRunning());
    server.writeFile("/a/b/c.txt", "c");
    server.writeFile("/a/top.txt", "top");
    // The hidden file matters for the recursive delete further down: if the client overlooked it,
    // the folder would not be empty and could not be removed.
    server.writeFile("/a/b/.hidden", "h");
    server.writeFile("/file.txt", "file");
    server.makeFolder("/empty");
    auto client = connectedClient();

    // Makes /a the working folder. Clearing the transcript afterwards removes the CWD line of this
    // request, so that a later one would stand out.
    await(client->listDirectory("/a"));
    transcript.clear();
    EXPECT_TRUE(await(client->entryExists("/file.txt")));
    EXPECT_TRUE(await(client->entryExists("/a/b")));
    EXPECT_FALSE(await(client->entryExists("/missing")));
    EXPECT_TRUE(transcript.lines().isEmpty()) << "existence probes are quiet";
    // The working folder went back to /a, so listing it again sends no CWD.
    await(client->listDirectory("/a"));
    EXPECT_FALSE(transcript.messages().contains(QStringLiteral("→ CWD /a")));

    EXPECT_EQ(awaitError(client->createDirectory("/a")).errorCase(),
              RemoteFileSystemError::Case::other);
    EXPECT_TRUE(awaitError(client->createDirectory("/a")).message().startsWith("MKD: "));
    EXPECT_TRUE(awaitError(client->rename("/nothing", "/x")).message().startsWith("RNFR: "));
    // Once RNFR is refused there is nothing to rename, and the second half of the pair must not be
    // sent.
    EXPECT_FALSE(transcript.messages().contains(QStringLiteral("→ RNTO /x")));

    await(client->rename("/file.txt", "/renamed.txt"));
    EXPECT_TRUE(QFile::exists(server.localPath("/renamed.txt")));
    int events = 0;
    auto cancellation = std::make_shared<TransferCancellation>();
    // The flag is already set before the call, yet the folder is renamed and no event is reported:
    // neither the cancellation nor the callback plays a part in this rename.
    cancellation->setFlag(true);
    await(client->renameDirectory(
        "/empty", "/moved", [&](const RemoteDirectoryRenameEvent&) { ++events; }, cancellation));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(QFileInfo(server.localPath("/moved")).isDir());

    // One call serves all three cases: a file, an empty folder and a folder with nested contents.
    await(client->deleteFile("/renamed.txt"));
    EXPECT_FALSE(QFile::exists(server.localPath("/renamed.txt")));
    await(client->deleteFile("/moved"));
    EXPECT_FALSE(QFile::exists(server.localPath("/moved")));
    await(client->deleteFile("/a"));
    EXPECT_FALSE(QFile::exists(server.localPath("/a")));

    // The path is neither a file nor a folder, and the error that reaches the caller is the one
    // from trying to enter it as a folder.
    const RemoteFileSystemError missing = awaitError(client->deleteFile("/missing"));
    EXPECT_TRUE(missing.message().startsWith("CWD /missing: ")) << missing.message().toStdString();

    EXPECT_TRUE(awaitError(client->createDirectory("/bad\r\nDELE /x")).message().contains("line"));
}

TEST_P(FTPRemoteFileSystemTest, LoginAndConnectionFailuresAreMapped)
{
    ASSERT_TRUE(server.isRunning());
    EXPECT_EQ(awaitError(makeClient(options(), "wrong")->connect()),
              RemoteFileSystemError::authentication());

    const QString protocol = tls() ? QStringLiteral("FTPS") : QStringLiteral("FTP");
    // Kept in scope while the client tries to connect, so that the port goes on refusing
    // connections.
    const RefusingPort closed;
    const int closedPort = closed.port();
    EXPECT_EQ(awaitError(makeClient(options(), VsftpdServer::password, closedPort)->connect()),
              RemoteFileSystemError::serverUnreachable("127.0.0.1", closedPort, protocol));
    // One above the highest TCP port, 65,535. It needs a check of its own, because cut down to 16
    // bits it would turn into port 0.
    EXPECT_EQ(awaitError(makeClient(options(), VsftpdServer::password, 65'536)->connect()),
              RemoteFileSystemError::other("invalid port 65536"));

    // A client that never connected disconnects quietly.
    await(makeClient(options())->disconnect());
}

TEST_P(FTPRemoteFileSystemTest, RefusedDownloadLeavesTheLocalFileAlone)
{
    ASSERT_TRUE(server.isRunning());
    auto client = connectedClient();
    const QString target = local->filePath("keep.txt");
    TestSupport::writeFile(target, "precious");
    const RemoteFileSystemError error =
        awaitError(client->downloadFile("/nope.txt", QUrl::fromLocalFile(target)));
    EXPECT_TRUE(error.message().startsWith("RETR: ")) << error.message().toStdString();
    EXPECT_EQ(readAll(target), QByteArray("precious"));
    // Counts hidden files too, so an abandoned temporary file beside the target would be found.
    EXPECT_EQ(QDir(local->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"keep.txt"}));
}

TEST_P(FTPRemoteFileSystemTest, ReconnectsOnceWhenTheControlChannelDied)
{
    ASSERT_TRUE(server.isRunning());
    server.writeFile("/here.txt", "x");
    auto client = connectedClient();
    // Shows that the session works before it is cut, so the reconnection below has a live
    // connection to replace.
    EXPECT_EQ(names(await(client->listDirectory("/"))), QStringList({"here.txt"}));

    transcript.clear();
    // Ends the sessions but leaves the server running, so the next request meets a dead control
    // connection and can log in again. The caller sees only the finished listing.
    server.dropSessions();
    EXPECT_EQ(names(await(client->listDirectory("/"))), QStringList({"here.txt"}));
    const auto lines = transcript.lines();
    // Looks up positions instead of mere presence, because the warning has to come before the
    // success line. The two checks against end() rule out a missing line, which would make
    // comparing the positions meaningless.
    const auto warning = std::find(
        lines.begin(), lines.end(),
        std::pair{QStringLiteral("The control connection was lost. Reconnecting…"), Level::warning});
    const auto success =
        std::find(lines.begin(), lines.end(),
                  std::pair{QStringLiteral("Reconnected — resuming"), Level::success});
    EXPECT_NE(warning, lines.end());
    EXPECT_NE(success, lines.end());
    EXPECT_LT(warning, success);

    // A server refusal is not a dead channel: no reconnection.
    transcript.clear();
    awaitError(client->listDirectory("/absent"));
    EXPECT_FALSE(transcript.messages().contains(QStringLiteral("Reconnected — resuming")));
}

TEST_P(FTPRemoteFileSystemTest, AfterAFailedReconnectTheNextRequestsComeBackWithTheServer)
{
    ASSERT_TRUE(server.isRunning());
    server.writeFile("/here.txt", "x");
    auto client = connectedClient();
    // The server restarts: while it is down the caller learns it cannot be reached, never that
    // the client gave up ("not connected").
    server.stop();
    const RemoteFileSystemError error = awaitError(client->listDirectory("/"));
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::serverUnreachable);
    EXPECT_FALSE(transcript.messages().contains(QStringLiteral("Reconnected — resuming")));
    EXPECT_EQ(awaitError(client->entryExists("/here.txt")).errorCase(),
              RemoteFileSystemError::Case::serverUnreachable);

    ASSERT_TRUE(server.restart());
    // Requests within a second of the failed attempt fail with its error; a later one connects.
    const auto comesBack = [&] {
        // Retries for up to 30 seconds with a short pause, since the server may need time to come
        // up. Other failures are expected meanwhile, but "not connected" ends the loop at once: it
        // would mean that the client had stopped trying.
        const QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            try {
                return names(await(client->listDirectory("/"))) == QStringList({"here.txt"});
            } catch (const RemoteFileSystemError& failure) {
                if (failure == RemoteFileSystemError::connection("not connected"))
                    return false;
            }
            QThread::msleep(100);
        }
        return false;
    };
    EXPECT_TRUE(comesBack());
    EXPECT_TRUE(await(client->entryExists("/here.txt")));

    if (tls()) {
        // A server that comes back with another certificate is refused as at the first connect:
        // nothing, the password least, reaches it.
        server.stop();
        // Fails while the server is down, so the client has lost its old connection before the new
        // certificate appears.
        awaitError(client->listDirectory("/"));
        // Logins are counted before the restart and compared afterwards, so that the earlier
        // successful ones do not disturb the check.
        const qsizetype logins = server.protocolLog().count(QStringLiteral("\"USER "));
        ASSERT_TRUE(server.restart(true));
        // Waits out the second in which requests only repeat the last error. Without the pause the
        // next request would fail without connecting, and the unchanged login count would prove
        // nothing.
        QThread::msleep(1'100);
        awaitError(client->listDirectory("/"));
        EXPECT_EQ(server.protocolLog().count(QStringLiteral("\"USER ")), logins);
    }

    // Once the owner disconnects, nothing connects again by itself.
    await(client->disconnect());
    EXPECT_EQ(awaitError(client->listDirectory("/")),
              RemoteFileSystemError::connection("not connected"));
}

TEST_P(FTPRemoteFileSystemTest, KeepAliveSendsQuietNoops)
{
    ASSERT_TRUE(server.isRunning());
    FTPClientOptions fastKeepAlive = options();
    fastKeepAlive.keepAliveInterval = 100ms;
    auto client = makeClient(fastKeepAlive);
    await(client->connect());
    const QDeadlineTimer deadline(5'000);
    // The client sends these commands by itself, so there is no future to wait for and the
    // server's log has to be polled, for five seconds at most.
    while (!server.protocolLog().contains(QStringLiteral("\"NOOP\"")) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(server.protocolLog().contains(QStringLiteral("\"NOOP\"")));
    // The server has seen the command by now, so its absence here means that the client left it
    // out of the activity lines.
    EXPECT_FALSE(transcript.messages().contains(QStringLiteral("→ NOOP")));
    await(client->disconnect());
}

INSTANTIATE_TEST_SUITE_P(Variants, FTPRemoteFileSystemTest,
                         ::testing::Values(FTPRemoteFileSystem::Variant::ftp,
                                           FTPRemoteFileSystem::Variant::ftps),
                         [](const auto& info) {
                             // Googletest allows only letters, digits and underscores in these
                             // names, and they must differ from each other.
                             return info.param == FTPRemoteFileSystem::Variant::ftps ? "FTPS"
                                                                                     : "FTP";
                         });

TEST(FTPSRemoteFileSystem, RefusesAServerItDoesNotTrust)
{
    VsftpdServer server(true);
    ASSERT_TRUE(server.isRunning());
    // The server's certificate is deliberately not added here, so nothing vouches for it.
    FTPClientOptions options;
    options.controlConnectTimeout = 20s;
    FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftps, "127.0.0.1", server.port(),
                               VsftpdServer::user, VsftpdServer::password, {}, options);
    // A refused certificate counts as a connection error and not as a failed authentication, and
    // the server's log must show no completed login.
    const RemoteFileSystemError error = awaitError(client.connect());
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::connection);
    EXPECT_FALSE(server.protocolLog().contains("OK LOGIN"));

    // Trusted, but reached under a name the certificate does not carry.
    options.additionalCaCertificates = {server.certificate()};
    FTPRemoteFileSystem misnamed(FTPRemoteFileSystem::Variant::ftps, "localhost", server.port(),
                                 VsftpdServer::user, VsftpdServer::password, {}, options);
    EXPECT_EQ(awaitError(misnamed.connect()).errorCase(), RemoteFileSystemError::Case::connection);
}
