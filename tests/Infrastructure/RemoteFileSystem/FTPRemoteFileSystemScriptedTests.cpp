/*
 * Exercises the FTP client against a server whose every reply the test dictates, so that split
 * replies, aborted transfers, dead connections and Telnet bytes can be produced on demand. A test
 * usually wraps its own command handler in ordinaryServer, which fills in the login, connects a
 * client with short timeouts, and waits on the futures the client returns. It then checks the
 * result or error together with the server's log of received commands, which shows what the client
 * sent and in which order. State that a script shares with its test is captured by reference, so
 * it is declared before the server and read or changed only between finished requests.
 */
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "ScriptedFtpServer.h"
#include "Support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

using Level = RemoteActivityLog::Level;
using Session = ScriptedFtpServer::Session;
using namespace std::chrono_literals;

// Answers the login and housekeeping commands like an ordinary server and hands every other
// command to `rest`; what neither knows is refused with 502.
ScriptedFtpServer::Script ordinaryServer(std::function<bool(Session&, const QString&)> rest = {})
{
    // The handler is captured by value because the returned script outlives this call. It gets the
    // first say, so a test can replace even the login replies; returning false passes the command
    // on to the defaults. An empty handler is tested for first, since calling an empty
    // std::function throws.
    return [rest](Session& session, const QString& command) {
        if (rest && rest(session, command))
            return;
        if (command.startsWith("USER "))
            session.reply("331 password please\r\n");
        else if (command.startsWith("PASS "))
            session.reply("230 welcome\r\n");
        else if (command == "TYPE I" || command == "NOOP")
            session.reply("200 ok\r\n");
        else if (command == "QUIT") {
            // The farewell has to go out before the close, or the client would see a lost
            // connection in place of the 221.
            session.reply("221 bye\r\n");
            session.closeControl();
        } else
            session.reply("502 not here\r\n");
    };
}

// Collects the activity lines a client reports so that a test can look for them afterwards. Lines
// may arrive from another thread while the test is reading, so both sides take the mutex.
class Messages {
public:
    // The returned handler keeps a plain pointer to this object. The collector therefore has to
    // outlive the client, which the tests ensure by declaring it first.
    RemoteServerMessageHandler handler()
    {
        return [this](const QString& message, Level level) {
            std::lock_guard lock(m_mutex);
            m_lines.append({message, level});
        };
    }
    // Matches the start of a line only, because the rest can carry error text that differs between
    // systems; the level has to match exactly.
    bool contains(const QString& prefix, Level level) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const auto& line) {
            return line.first.startsWith(prefix) && line.second == level;
        });
    }

private:
    // Mutable so that the const lookup can lock it.
    mutable std::mutex m_mutex;
    QList<std::pair<QString, Level>> m_lines;
};

// Waits are cut to a few seconds at most so that the failure cases finish quickly. The options
// come back by value, and a test that needs a tighter or looser limit changes its own copy before
// building the client.
FTPClientOptions quickOptions()
{
    FTPClientOptions options;
    options.controlConnectTimeout = 2s;
    options.dataConnectTimeout = 2s;
    options.replyTimeout = 5s;
    options.reconnectPause = 1ms;
    options.drainDeadline = 2s;
    return options;
}

// The user name is passed with a leading space and a trailing carriage return on purpose: the
// tests expect the server to receive exactly "USER user", so each login also checks the trimming.
// Without a collector the client gets an empty message handler. A collector that is passed in must
// outlive the returned client.
std::unique_ptr<FTPRemoteFileSystem> clientFor(const ScriptedFtpServer& server,
                                               Messages* messages = nullptr,
                                               const QString& password = "pw")
{
    return std::make_unique<FTPRemoteFileSystem>(
        FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(), " user\r", password,
        messages ? messages->handler() : RemoteServerMessageHandler{}, quickOptions());
}

// Blocks until the future is finished and hands out its result. An exception stored in the future
// is thrown again here, for void futures by waitForFinished itself, so a failed operation fails
// the calling test unless it is caught.
template <typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Turns the expected failure of an operation into a value that can be compared. Only
// RemoteFileSystemError is caught; another exception type passes through and fails the test.
template <typename T> RemoteFileSystemError awaitError(QFuture<T> future)
{
    try {
        await(std::move(future));
    } catch (const RemoteFileSystemError& error) {
        return error;
    }
    // The fatal googletest macros return void and cannot be used in a function with a result. This
    // one records the failure and lets the test go on with a placeholder error.
    ADD_FAILURE() << "the operation succeeded";
    return RemoteFileSystemError::other({});
}

} // namespace

TEST(FTPScriptedServer, LogsInThroughSplitGreetingsAndUnusualReplyCodes)
{
    ScriptedFtpServer direct(
        [](Session& session, const QString& command) {
            if (command.startsWith("USER "))
                session.reply("230 no password needed\r\n");
            else if (command == "TYPE I")
                session.reply("504 not that type\r\n");
        },
        {"220-first line\r\n22", "0-second\r\n230 other code inside\r\n220", " ready\r\n"});
    auto client = clientFor(direct);
    await(client->connect());
    // Connecting while already connected has to succeed without sending anything, which the single
    // USER in the log below confirms.
    await(client->connect());
    EXPECT_EQ(direct.commands(), QStringList({"USER user", "TYPE I"}));

    // Here 332 after USER still has to lead to PASS, and 202 has to count as a successful login.
    ScriptedFtpServer account(ordinaryServer([](Session& session, const QString& command) {
        if (command.startsWith("USER ")) {
            session.reply("332 account please\r\n");
            return true;
        }
        if (command.startsWith("PASS ")) {
            session.reply("202 superfluous\r\n");
            return true;
        }
        return false;
    }));
    // The line break at the end of the password must not reach the wire, where it would end the
    // command early. The temporary client lives until the end of the statement, and by then await
    // has returned.
    await(clientFor(account, nullptr, "secret\r\n")->connect());
    EXPECT_EQ(account.commands(), QStringList({"USER user", "PASS secret", "TYPE I"}));

    ScriptedFtpServer refusing(ordinaryServer([](Session& session, const QString& command) {
        if (command.startsWith("PASS ")) {
            session.reply("530 no\r\n");
            return true;
        }
        return false;
    }));
    auto refused = clientFor(refusing);
    EXPECT_EQ(awaitError(refused->connect()), RemoteFileSystemError::authentication());
    // A failed login leaves nothing half-open behind: the next attempt logs in again.
    awaitError(refused->connect());
    EXPECT_EQ(refusing.commands().count("USER user"), 2);
}

TEST(FTPScriptedServer, HomeDirectoryIsTheQuotedPathOfPwd)
{
    // Each pair is a PWD reply and the home folder expected from it. The path runs from the first
    // quote to the next one, so the doubled quote in the second reply ends it at /a. A reply
    // without quotes and a refusal both fall back to the root, even when the refusal itself
    // contains a quoted path.
    const QList<std::pair<QByteArray, QString>> cases = {
        {"257 \"/home/me\" is current\r\n", "/home/me"},
        {"257 \"/a\"\"b\" doubled quotes\r\n", "/a"},
        {"257 \"\" empty\r\n", ""},
        {"257 /no/quotes\r\n", "/"},
        {"550 \"/x\" refused\r\n", "/"},
    };
    for (const auto& [reply, expected] : cases) {
        ScriptedFtpServer server(ordinaryServer([reply](Session& session, const QString& command) {
            if (command != "PWD")
                return false;
            session.reply(reply);
            return true;
        }));
        auto client = clientFor(server);
        await(client->connect());
        EXPECT_EQ(await(client->homeDirectory()), expected) << reply.toStdString();
    }
}

// Checks when a download may replace the local file: the final reply must report success, and the
// byte count must equal the size announced by SIZE, if there was one.
TEST(FTPScriptedServer, DownloadKeepsOnlyAFileTheServerReportsCompleteAtItsAnnouncedSize)
{
    struct Case {
        QByteArray sizeReply;
        qint64 sent;
        QByteArray completion;
        bool succeeds;
    };
    // The first row also has stray spaces and a plus sign around the size, which must still read
    // as 2048. Where SIZE is refused, the final reply alone decides. In the last two rows the
    // server claims success, yet 2048 bytes arrive against 4096 or 1024 announced, so a file that
    // is too long fails just like one that is too short.
    const Case cases[] = {
        {"213  +2048 \r\n", 2048, "226 done\r\n", true},
        {"550 no size\r\n", 2048, "226 done\r\n", true},
        {"213 2048\r\n", 2048, "426 connection closed; transfer aborted\r\n", false},
        {"550 no size\r\n", 1024, "451 local error\r\n", false},
        {"213 4096\r\n", 2048, "226 done\r\n", false},
        {"213 1024\r\n", 2048, "226 done\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeReply.toStdString() + c.completion.toStdString());
        const QByteArray contents(c.sent, 'x');
        ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
            if (command == "SIZE /f")
                session.reply(c.sizeReply);
            else if (command == "PASV")
                session.openPassive();
            else if (command == "RETR /f") {
                // The order matters: 150 opens the transfer, then the data goes out, and the
                // verdict comes last. In the failing rows the client thus already holds data when
                // it learns of the failure.
                session.reply("150 here it comes\r\n");
                session.sendData(contents);
                session.reply(c.completion);
            } else
                return false;
            return true;
        }));
        auto client = clientFor(server);
        await(client->connect());
        auto local = TestSupport::makeScratchDir();
        // A file already at the target shows whether a failed download leaves the earlier contents
        // in place.
        TestSupport::writeFile(local->filePath("f"), "old");
        qint64 done = 0;
        QFuture<void> download =
            client->downloadFile("/f", QUrl::fromLocalFile(local->filePath("f")),
                                 [&](qint64 bytes, std::optional<qint64>) { done = bytes; });
        QFile file(local->filePath("f"));
        if (c.succeeds) {
            await(download);
            EXPECT_EQ(done, c.sent);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), contents);
        } else {
            // After a failure the old contents must still be there, so the new data cannot have
            // been written over them while the transfer ran.
            awaitError(download);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "old");
        }
        // Hidden files are included so that a partial or temporary file left beside the target
        // would be noticed, after success as well as after failure.
        EXPECT_EQ(QDir(local->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f"});
    }
}

TEST(FTPScriptedServer, AListingTheServerAbortsAfterPartOfItFails)
{
    ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
        if (command.startsWith("CWD "))
            session.reply("250 ok\r\n");
        else if (command == "PASV")
            session.openPassive();
        else if (command == "LIST") {
            session.reply("150 here it comes\r\n");
            // One complete, readable entry arrives before the 451. A client that went by the data
            // alone would return a folder with a single file in it.
            session.sendData("-rw-r--r-- 1 o g 5 Jan 1 12:00 a\r\n");
            session.reply("451 local error in processing\r\n");
        } else
            return false;
        return true;
    }));
    auto client = clientFor(server);
    await(client->connect());
    EXPECT_TRUE(awaitError(client->listDirectory("/d")).message().contains("local error"));
}

TEST(FTPScriptedServer, AListingPastItsLimitsIsStoppedAndTheConnectionStaysUsable)
{
    // The line is 34 bytes long with its line break, so the byte limits below can be set to the
    // exact edge.
    const QByteArray line = "-rw-r--r-- 1 o g 5 Jan 1 12:00 a\r\n";
    struct Case {
        const char* what;
        bool endless;
        int lines;
        RemoteListingLimits limits;
        bool fails;
    };
    // The limits are the number of entries, then the number of bytes, and both are inclusive. A
    // hundred lines make 3400 bytes: a limit of 3399 fails and 3400 passes, just as 101 entries
    // fail against 100 and 100 pass. In the endless case the byte limit is hit first, since 1 MiB
    // holds about 30,840 such lines, far below the million entries allowed.
    for (const Case& c : {Case{"never ends", true, 0, {1'000'000, 1024 * 1024}, true},
                          Case{"too many entries", false, 101, {100, 1024 * 1024}, true},
                          Case{"too many bytes", false, 100, {1'000, line.size() * 100 - 1}, true},
                          Case{"within the limits", false, 100, {100, line.size() * 100}, false}}) {
        SCOPED_TRACE(c.what);
        int listings = 0;
        ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
            if (command.startsWith("CWD "))
                session.reply("250 ok\r\n");
            else if (command == "PASV")
                session.openPassive();
            else if (command == "LIST") {
                session.reply("150 here it comes\r\n");
                // Only the first listing of each case is oversized; later ones send a single
                // entry, which makes a reply meant for the first listing easy to tell apart.
                if (++listings > 1)
                    session.sendData(line);
                else if (c.endless)
                    session.sendDataEndlessly(line.repeated(1000));
                else
                    session.sendData(line.repeated(c.lines));
                // The endless listing closes with 426, the other ones with 226 even if the client
                // has given up on them. Whichever comes, the client has to read it before its next
                // command, or it would take it for the answer to that command.
                session.reply(listings == 1 && c.endless ? "426 aborted\r\n" : "226 done\r\n");
            } else
                return false;
            return true;
        }));
        FTPClientOptions options = quickOptions();
        options.listingLimits = c.limits;
        FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(),
                                   "user", "pw", {}, options);
        await(client.connect());
        // The limits object builds its own error, so the comparison covers the whole error and not
        // only its kind.
        if (c.fails)
            EXPECT_EQ(awaitError(client.listDirectory("/d")), c.limits.exceeded());
        else
            EXPECT_EQ(await(client.listDirectory("/d")).size(), 100);
        // The control connection is in step again: the next listing gets its own answer.
        EXPECT_EQ(await(client.listDirectory("/d")).size(), 1);
    }
}

TEST(FTPScriptedServer, AnUploadTheServerRefusesAtTheEndFailsAndRemovesOnlyAFileItMade)
{
    // What SIZE and MDTM answer for the target before the upload; the server refuses the upload
    // after taking its data, as servers that store under a temporary name do.
    struct Case {
        const char* size;
        const char* modified;
        bool removed;
    };
    // The refused upload is deleted only if a 550 to SIZE or MDTM showed that the target was not
    // there before. A 502 says merely that the command is unsupported: with 502 from both, the
    // file may be older than the upload and has to stay. A 213 from either proves that it existed.
    for (const Case& c : {Case{"550 no such file", "550 no such file", true},
                          Case{"502 not here", "550 no such file", true},
                          Case{"213 7", "213 20240101000000", false},
                          Case{"502 not here", "213 20240101000000", false},
                          Case{"502 not here", "502 not here", false}}) {
        SCOPED_TRACE(std::string(c.size) + " / " + c.modified);
        // Declared before the server, whose script writes to it, so that it is destroyed after the
        // server.
        QByteArray received;
        ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
            if (command == "PASV")
                session.openPassive();
            else if (command == "SIZE /up")
                session.reply(QByteArray(c.size) + "\r\n");
            else if (command == "MDTM /up")
                session.reply(QByteArray(c.modified) + "\r\n");
            else if (command == "STOR /up") {
                session.reply("150 go\r\n");
                // All the data is taken before the 552 is sent, so the refusal can reach the
                // client only as the final reply to the transfer.
                received = session.receiveData();
                session.reply("552 quota exceeded\r\n");
            } else if (command == "DELE /up")
                session.reply("250 deleted\r\n");
            else
                return false;
            return true;
        }));
        auto client = clientFor(server);
        await(client->connect());
        auto local = TestSupport::makeScratchDir();
        const QByteArray contents(100'000, 'u');
        TestSupport::writeFile(local->filePath("up"), contents);
        EXPECT_TRUE(
            awaitError(client->uploadFile(QUrl::fromLocalFile(local->filePath("up")), "/up"))
                .message()
                .contains("quota exceeded"));
        // The complete contents arrived, so the failure above comes from the server's verdict and
        // not from a broken transfer.
        EXPECT_EQ(received, contents);
        EXPECT_EQ(server.commands().contains("DELE /up"), c.removed);
    }
}

TEST(FTPScriptedServer, PassiveDataGoesToTheControlPeerWhateverAddressTheServerAnnounces)
{
    // 192.0.2.1 is reserved for documentation and reaches nobody; the listener is on loopback.
    ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
        if (command.startsWith("CWD "))
            session.reply("250 ok\r\n");
        else if (command == "PASV")
            session.openPassive("192,0,2,1");
        else if (command == "LIST") {
            session.reply("150 here it comes\r\n");
            session.sendData("-rw-r--r-- 1 o g 5 Jan 1 12:00 a\r\n");
            session.reply("226 done\r\n");
        } else
            return false;
        return true;
    }));
    auto client = clientFor(server);
    await(client->connect());
    const QList<RemoteFileEntry> entries = await(client->listDirectory("/d"));
    ASSERT_EQ(entries.size(), 1);
    // The listing holds the bare name only; the client puts the requested folder in front of it.
    EXPECT_EQ(entries.first().path, "/d/a");
}

TEST(FTPScriptedServer, CommandsWithLineBreaksOrNulAreRefusedBeforeAnythingIsSent)
{
    ScriptedFtpServer server(ordinaryServer());
    auto client = clientFor(server);
    await(client->connect());
    // Taken after the login, so that what follows contains only commands caused by the requests
    // below.
    const QStringList before = server.commands();
    const QString nul = QStringLiteral("/a") + QChar(0) + QStringLiteral("DELE /x");
    for (const QString& path :
         {QStringLiteral("/a\rDELE /x"), QStringLiteral("/a\nDELE /x"), nul}) {
        awaitError(client->createDirectory(path));
        awaitError(client->deleteFile(path));
        // Here the first path is valid and only the second is bad. Both have to be checked before
        // the first command goes out, or "RNFR /ok" would reach the server and the check of the
        // first logged command would fail.
        awaitError(client->rename("/ok", path));
        awaitError(client->downloadFile(path, QUrl::fromLocalFile("/nonexistent/x")));
    }
    // A valid request after the refused ones gives the log a known next entry: anything they had
    // sent would stand in front of "SIZE /probe".
    await(client->entryExists("/probe"));
    // Only the probe's commands reached the server, none of the refused ones.
    const QStringList after = server.commands().mid(before.size());
    EXPECT_EQ(after.first(), "SIZE /probe");
    for (const QString& command : after)
        EXPECT_FALSE(command.contains("DELE /x")) << command.toStdString();
}

TEST(FTPScriptedServer, RecursiveDeleteOfAFolderThatContainsItselfStopsAtTheDepthLimit)
{
    // Every folder lists one more folder inside it, forever.
    ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
        // Refusing both kinds of deletion leaves the client no way forward except to list the
        // folder and work on its contents.
        if (command.startsWith("DELE ") || command.startsWith("RMD "))
            session.reply("550 not empty\r\n");
        else if (command.startsWith("CWD "))
            session.reply("250 ok\r\n");
        else if (command == "PASV")
            session.openPassive();
        else if (command == "LIST") {
            session.reply("150 here it comes\r\n");
            session.sendData("drwxr-xr-x 2 o g 4096 Jan 1 12:00 again\r\n");
            session.reply("226 done\r\n");
        } else
            return false;
        return true;
    }));
    FTPClientOptions options = quickOptions();
    options.maxDeleteDepth = 5;
    FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(),
                               "user", "pw", {}, options);
    await(client.connect());
    EXPECT_TRUE(awaitError(client.deleteFile("/loop")).message().contains("too deep"));
    // With a limit of 5 there are six listings: /loop itself and five nested levels. The next
    // level is turned down without being listed.
    EXPECT_EQ(server.commands().count("LIST"), 6);
}

TEST(FTPScriptedServer, AFailedDataConnectionDrainsStaleRepliesBeforeFailing)
{
    ScriptedFtpServer server(ordinaryServer([](Session& session, const QString& command) {
        if (command.startsWith("CWD "))
            session.reply("250 ok\r\n");
        else if (command == "PASV")
            session.offerDeadPassivePort();
        else if (command == "NOOP")
            session.reply("226 stale transfer reply\r\n200 ok\r\n");
        else if (command == "PWD")
            session.reply("257 \"/\"\r\n");
        else
            return false;
        return true;
    }));
    Messages messages;
    auto client = clientFor(server, &messages);
    await(client->connect());
    const RemoteFileSystemError error = awaitError(client->listDirectory("/d"));
    EXPECT_EQ(error.errorCase(), RemoteFileSystemError::Case::dataChannelFailure);
    EXPECT_TRUE(messages.contains("Data connection failed: ", Level::error));
    const QStringList commands = server.commands();
    // The log from PASV onward holds nothing but the NOOP: no LIST was sent and no new login took
    // place. It is copied before the PWD below adds another entry.
    EXPECT_EQ(commands.mid(commands.indexOf("PASV")), QStringList({"PASV", "NOOP"}));
    // The stream is in step again: the next reply read belongs to the next command.
    EXPECT_EQ(await(client->homeDirectory()), "/");
}

TEST(FTPScriptedServer, SilentDataConnectionsAreGivenUpAndTheLocalFileRemoved)
{
    ScriptedFtpServer server(ordinaryServer([](Session& session, const QString& command) {
        if (command.startsWith("CWD "))
            session.reply("250 ok\r\n");
        else if (command.startsWith("SIZE "))
            session.reply("550 no size\r\n");
        else if (command == "PASV")
            session.openPassive();
        else if (command == "LIST" || command == "RETR /f") {
            session.reply("150 here it comes\r\n");
            // The data connection opens but carries no bytes, and the control connection has
            // already promised a transfer with 150. Only the client's idle limits, set to 150 ms
            // below, let it give up before the server moves on.
            session.holdData(600);
            session.reply("426 aborted\r\n");
        } else
            return false;
        return true;
    }));
    Messages messages;
    FTPClientOptions options = quickOptions();
    options.listingIdleTimeout = 150ms;
    options.downloadIdleTimeout = 150ms;
    FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(),
                               "user", "pw", messages.handler(), options);
    await(client.connect());

    EXPECT_EQ(awaitError(client.listDirectory("/slow")).errorCase(),
              RemoteFileSystemError::Case::dataChannelFailure);
    EXPECT_TRUE(messages.contains("Data connection failed: ", Level::error));

    auto local = TestSupport::makeScratchDir();
    // The same silence is reported differently here: a listing fails as a data channel failure, a
    // download as an ordinary error, and its activity line names RETR.
    EXPECT_EQ(awaitError(client.downloadFile("/f", QUrl::fromLocalFile(local->filePath("f"))))
                  .errorCase(),
              RemoteFileSystemError::Case::other);
    EXPECT_TRUE(messages.contains("Data connection failed (RETR): ", Level::error));
    // No file existed at the target before, so the folder must be entirely empty again, hidden
    // files included.
    EXPECT_TRUE(
        QDir(local->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FTPScriptedServer, DeletesFoldersThatOnlyANameListingReveals)
{
    // /d holds the folder sub (holding f) and the file g; listings come only through NLST -a.
    const QMap<QString, QByteArray> names = {{"/d", "sub\r\ng\r\n"}, {"/d/sub", "f\r\n"}};
    QSet<QString> removed;
    QString cwd;
    ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
        // Everything after the first space, so a path that contains spaces stays whole.
        const QString argument = command.section(u' ', 1);
        if (command.startsWith("DELE ")) {
            // Recorded before the reply: the test reads it as soon as the client has its answer.
            const bool isFile = argument == "/d/g" || argument == "/d/sub/f";
            if (isFile)
                removed.insert(argument);
            session.reply(isFile ? "250 deleted\r\n" : "550 not a file\r\n");
        } else if (command.startsWith("RMD ")) {
            const QStringList children = argument == "/d"       ? QStringList{"/d/sub", "/d/g"}
                                         : argument == "/d/sub" ? QStringList{"/d/sub/f"}
                                                                : QStringList{};
            // A folder can be removed once, and only after all its children are gone. A path that
            // is no folder has no children here and is refused, so a wrong order of deletion
            // cannot pass unnoticed.
            const bool removable =
                !children.isEmpty() && !removed.contains(argument)
                && std::all_of(children.begin(), children.end(),
                               [&](const QString& child) { return removed.contains(child); });
            if (removable)
                removed.insert(argument);
            session.reply(removable ? "250 removed\r\n" : "550 not empty\r\n");
        } else if (command.startsWith("CWD ")) {
            // The listing commands carry no path, so the script has to remember the folder the
            // client last changed to.
            cwd = argument;
            session.reply("250 ok\r\n");
        } else if (command == "PASV") {
            session.openPassive();
        } else if (command == "LIST" || command == "LIST -a" || command == "NLST -a") {
            session.reply("150 listing\r\n");
            // Both forms of LIST succeed with no data, which looks just like an empty folder. Only
            // NLST -a gives the names away, so a client that believed the empty listing would fail
            // to remove /d.
            session.sendData(command == "NLST -a" && !removed.contains(cwd) ? names.value(cwd)
                                                                            : QByteArray());
            session.reply("226 done\r\n");
        } else {
            return false;
        }
        return true;
    }));
    auto client = clientFor(server);
    await(client->connect());
    await(client->deleteFile("/d"));
    EXPECT_TRUE(removed.contains("/d"));
    const QStringList commands = server.commands();
    // A bare name does not tell a file from a folder, so the client tries DELE first and goes
    // inside after the refusal. It finishes sub, up to its RMD, before it turns to g, the next
    // name in the listing.
    EXPECT_LT(commands.indexOf("DELE /d/sub"), commands.indexOf("RMD /d/sub"));
    EXPECT_LT(commands.indexOf("RMD /d/sub"), commands.indexOf("DELE /d/g"));
}

TEST(FTPScriptedServer, ExistenceOfAFolderRestoresTheWorkingFolderOrForgetsIt)
{
    // Read by the script through a reference and changed below only when no request is running,
    // since each earlier future has been awaited.
    bool refuseRestore = false;
    ScriptedFtpServer server(ordinaryServer([&](Session& session, const QString& command) {
        if (command.startsWith("SIZE ") || command.startsWith("MDTM "))
            session.reply("550 no\r\n");
        else if (command == "CWD /dir" || command == "CWD /start")
            session.reply("250 ok\r\n");
        else if (command == "CWD /")
            session.reply(refuseRestore ? "550 no\r\n" : "250 ok\r\n");
        else if (command.startsWith("CWD "))
            session.reply("550 missing\r\n");
        else
            return false;
        return true;
    }));
    auto client = clientFor(server);
    await(client->connect());
    EXPECT_TRUE(await(client->entryExists("/dir")));
    // Finding /dir moved the server's working folder, so a second CWD has to move it back. The
    // refused CWD to /missing moved nothing, and there the probe is the last command sent.
    EXPECT_EQ(server.commands().last(), "CWD /");
    EXPECT_FALSE(await(client->entryExists("/missing")));
    EXPECT_EQ(server.commands().last(), "CWD /missing");

    refuseRestore = true;
    // A failure to move back must not change the answer: the folder was found, and the refused CWD
    // / is not passed on as an error.
    EXPECT_TRUE(await(client->entryExists("/dir")));
}

TEST(FTPScriptedServer, ASecondDeadChannelReachesTheCallerWithoutAThirdAttempt)
{
    ScriptedFtpServer server(ordinaryServer([](Session& session, const QString& command) {
        if (!command.startsWith("MKD "))
            return false;
        // The connection closes without a reply on each MKD, while the login still works. The
        // reconnection therefore succeeds and the repeated command dies again.
        session.closeControl();
        return true;
    }));
    Messages messages;
    auto client = clientFor(server, &messages);
    await(client->connect());
    EXPECT_EQ(awaitError(client->createDirectory("/x")), RemoteFileSystemError::connection("EOF"));
    // One connection from the start and one from the single reconnection; a third would mean that
    // the command had been tried once more.
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_TRUE(messages.contains("The control connection was lost.", Level::warning));
    EXPECT_TRUE(messages.contains("Reconnected — resuming", Level::success));
}

// A server that reads its control connection as Telnet answers the timing mark the client sends
// once a command holds 0xFF; only to such a server does that byte go out doubled, and only its
// replies lose their Telnet commands (an IAC IAC is its data 0xFF).
TEST(FTPScriptedServer, A0xFFGoesOutDoubledOnlyToAServerThatAnswersTelnet)
{
    const QByteArray wontTimingMark = "\xFF\xFC\x06";
    const QByteArray willEcho = "\xFF\xFB\x01";
    const QByteArray doTerminalType = "\xFF\xFD\x18";
    // The expected command is built from raw bytes with the same conversion as the file names
    // below, because 0xFF cannot occur in valid UTF-8 text.
    const QString probe = FileNameBytes::toText("NOOP \xFF\xFD\x06");
    struct Case {
        const char* label;
        QByteArray probeReply;
        QByteArray sizeReply;
        QByteArray sent;
        QByteArray home;
    };
    // The rows differ in the reply to the probe. In the Telnet row the size reply starts with a
    // Telnet command that must be dropped before the 213 can be read, the name goes out with its
    // 0xFF doubled, and the doubled byte in the PWD reply shrinks to one. In the plain row the
    // same PWD reply keeps both bytes.
    const Case cases[] = {
        {"Telnet", wontTimingMark + "200 ok\r\n", willEcho + "213 5\r\n", "SIZE /s\xFF\xFF\xFE",
         "/s\xFF\xFE"},
        {"plain bytes", "200 ok\r\n", "213 5\r\n", "SIZE /s\xFF\xFE", "/s\xFF\xFF\xFE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto script = [&](Session& session, const QString& command) {
            if (command == probe)
                session.reply(c.probeReply);
            else if (command.startsWith("SIZE "))
                session.reply(c.sizeReply);
            else if (command == "PWD")
                session.reply("257 \"/s\xFF\xFF\xFE\" is current\r\n");
            else
                return false;
            return true;
        };
        // Both servers put a Telnet command before their greeting. The greeting must still be read
        // as 220, and the plain row shows that these bytes alone do not switch the doubling on.
        ScriptedFtpServer server(ordinaryServer(script), {doTerminalType + "220 ready\r\n"});
        auto client = clientFor(server);
        await(client->connect());
        EXPECT_EQ(await(client->fileSize(FileNameBytes::toText("/s\xFF\xFE"))), 5);
        // Asking twice shows that the outcome of the probe is remembered: the expected log has one
        // probe followed by two SIZE commands. The probe comes after the login, just ahead of the
        // first command that needs it.
        EXPECT_EQ(await(client->fileSize(FileNameBytes::toText("/s\xFF\xFE"))), 5);
        EXPECT_EQ(await(client->homeDirectory()), FileNameBytes::toText(c.home));
        const QString sent = FileNameBytes::toText(c.sent);
        EXPECT_EQ(server.commands(),
                  QStringList({"USER user", "PASS pw", "TYPE I", probe, sent, sent, "PWD"}));
    }
}

// A line where a reply should begin that is none fails its request without waiting out the
// reply timeout, with the server's text and no second attempt; the connection it came on is
// dropped and the next request gets a new one.
TEST(FTPScriptedServer, AReplyThatCannotBeReadFailsAtOnceWithWhatTheServerSent)
{
    ScriptedFtpServer server(ordinaryServer([](Session& session, const QString& command) {
        if (command == "MKD /x")
            session.reply("made it, in no reply's form\r\n257 \"/x\" made\r\n");
        else if (command == "MKD /y")
            session.reply("257 \"/y\" made\r\n");
        else
            return false;
        return true;
    }));
    FTPClientOptions options = quickOptions();
    // Much longer than the 60 seconds the test is willing to wait, so a request that finishes in
    // time cannot have ended through the reply timeout.
    options.replyTimeout = 10min;
    FTPRemoteFileSystem client(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", server.port(),
                               "user", "pw", {}, options);
    await(client.connect());
    QFuture<void> made = client.createDirectory("/x");
    const QDeadlineTimer bound(60s);
    // Polls with a bound, because a plain await would block for the full ten minutes if the client
    // did wait for the timeout.
    while (!made.isFinished() && !bound.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(made.isFinished());
    EXPECT_EQ(awaitError(made), RemoteFileSystemError::other(
                                    "The server sent a reply that cannot be read: made it, in "
                                    "no reply's form"));
    EXPECT_EQ(server.commands().count("MKD /x"), 1);

    await(client.createDirectory("/y"));
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST(FTPScriptedServer, AnOperationCancelledWhileQueuedNeverReachesTheServer)
{
    ScriptedFtpServer server(ordinaryServer([](Session& session, const QString& command) {
        if (command != "PWD")
            return false;
        // The delay keeps the first request busy long enough for the second to be queued behind it
        // and cancelled there.
        QThread::msleep(300);
        session.reply("257 \"/\"\r\n");
        return true;
    }));
    auto client = clientFor(server);
    await(client->connect());
    QFuture<QString> slow = client->homeDirectory();
    QFuture<bool> queued = client->entryExists("/x");
    queued.cancel();
    EXPECT_EQ(await(slow), "/");
    // A further request behind the cancelled one: once it is answered, the queue has moved past
    // that place, so the missing SIZE is not merely late.
    await(client->homeDirectory());
    EXPECT_FALSE(server.commands().contains("SIZE /x"));
}
