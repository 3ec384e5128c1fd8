// A remote tab never replaces an item by a rename, a move, a new folder or an upload, on every
// real server the suite starts: some of them (rclone's SFTP, FTP servers that rename with
// rename(2)) would replace what was there. And a file in a folder that refuses new files is
// replaced only in place, when the user allows it. Each case is checked on the server's disk.

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "HeldUploadRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/PureFtpdServer.h"
#include "Support/RcloneSftpServer.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"
#include "Support/VsftpdServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RemoteBrowserTestSupport;
using namespace std::chrono_literals;
using Case = RemoteBrowserViewModel::State::Case;

namespace {

// One real server and a folder of the test's own on it, as a remote tab reaches it.
class ServerUnderTest {
public:
    virtual ~ServerUnderTest() = default;
    virtual QString protocol() const = 0;
    virtual int port() const = 0;
    virtual QString user() const = 0;
    virtual QString password() const = 0;
    // The folder the tab opens, as the server names it, and where it lies on this machine.
    virtual QString remoteRoot() const = 0;
    virtual QString diskRoot() const = 0;
    // Under the root; the server's account may change what these make.
    virtual void makeFolder(const QString& relative) = 0;
    virtual void writeFile(const QString& relative, const QByteArray& contents) = 0;
    virtual std::shared_ptr<RemoteFileSystem> makeClient(RemoteServerMessageHandler onMessage) = 0;

    // Takes the folder from the server's account (owned by root, 0755): what is in it can still
    // be written, but nothing new can be made there.
    void refuseNewFiles(const QString& relative) const
    {
        const QByteArray folder = QFile::encodeName(diskRoot() + u'/' + relative);
        ASSERT_EQ(::chown(folder.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    }
};

// Hands a file written as root to the server's account.
void handTo(const QString& account, const QString& path)
{
    const passwd* owner = ::getpwnam(account.toUtf8().constData());
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner->pw_uid, owner->pw_gid), 0);
}

class OpenSshServer : public ServerUnderTest {
public:
    OpenSshServer()
    {
        QString error;
        EXPECT_TRUE(m_server.start(&error)) << error.toStdString();
        m_hostKeys = std::make_shared<HostKeyStore>(m_keys->filePath("hostkeys.json"));
        m_server.trustHostKey(*m_hostKeys);
        m_root = m_server.userHome() + QStringLiteral("/tp-taken-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_server.createFoldersAsUser({m_root}, m_hostKeys);
    }
    ~OpenSshServer() override { QDir(m_root).removeRecursively(); }

    QString protocol() const override { return QStringLiteral("sftp"); }
    int port() const override { return m_server.port(); }
    QString user() const override { return SshdTestServer::userName; }
    QString password() const override { return SshdTestServer::password; }
    QString remoteRoot() const override { return m_root; }
    QString diskRoot() const override { return m_root; }
    void makeFolder(const QString& relative) override
    {
        m_server.createFoldersAsUser({m_root + u'/' + relative}, m_hostKeys);
    }
    void writeFile(const QString& relative, const QByteArray& contents) override
    {
        TestSupport::writeFile(m_root + u'/' + relative, contents);
        handTo(SshdTestServer::userName, m_root + u'/' + relative);
    }
    std::shared_ptr<RemoteFileSystem> makeClient(RemoteServerMessageHandler onMessage) override
    {
        return std::make_shared<SFTPRemoteFileSystem>("127.0.0.1", port(), user(), password(),
                                                      std::move(onMessage), m_hostKeys);
    }

private:
    SshdTestServer m_server;
    std::unique_ptr<QTemporaryDir> m_keys = TestSupport::makeScratchDir();
    std::shared_ptr<HostKeyStore> m_hostKeys;
    QString m_root;
};

class RcloneServer : public ServerUnderTest {
public:
    RcloneServer()
    {
        QString error;
        EXPECT_TRUE(m_server.start(&error)) << error.toStdString();
        m_hostKeys = std::make_shared<HostKeyStore>(m_keys->filePath("hostkeys.json"));
        m_hostKeys
            ->verify("127.0.0.1", m_server.port(), m_server.hostKeyFingerprint(), "ssh-ed25519")
            .waitForFinished();
    }

    QString protocol() const override { return QStringLiteral("sftp"); }
    int port() const override { return m_server.port(); }
    QString user() const override { return RcloneSftpServer::userName; }
    QString password() const override { return RcloneSftpServer::password; }
    QString remoteRoot() const override { return QStringLiteral("/"); }
    QString diskRoot() const override { return m_server.rootPath(); }
    void makeFolder(const QString& relative) override
    {
        QDir().mkpath(diskRoot() + u'/' + relative);
    }
    void writeFile(const QString& relative, const QByteArray& contents) override
    {
        TestSupport::writeFile(diskRoot() + u'/' + relative, contents);
    }
    std::shared_ptr<RemoteFileSystem> makeClient(RemoteServerMessageHandler onMessage) override
    {
        return std::make_shared<SFTPRemoteFileSystem>("127.0.0.1", port(), user(), password(),
                                                      std::move(onMessage), m_hostKeys);
    }

private:
    RcloneSftpServer m_server;
    std::unique_ptr<QTemporaryDir> m_keys = TestSupport::makeScratchDir();
    std::shared_ptr<HostKeyStore> m_hostKeys;
};

// vsftpd and Pure-FTPd, whose test servers share their shape.
template <typename Server> class FtpServer : public ServerUnderTest {
public:
    template <typename... Arguments>
    explicit FtpServer(Arguments... arguments)
        : m_server(arguments...)
    {
        EXPECT_TRUE(m_server.isRunning());
        m_server.makeFolder("/tab");
    }

    QString protocol() const override { return QStringLiteral("ftp"); }
    int port() const override { return m_server.port(); }
    QString user() const override { return QString::fromUtf8(Server::user); }
    QString password() const override { return QString::fromUtf8(Server::password); }
    QString remoteRoot() const override { return QStringLiteral("/tab"); }
    QString diskRoot() const override { return m_server.localPath("/tab"); }
    void makeFolder(const QString& relative) override { m_server.makeFolder("/tab/" + relative); }
    void writeFile(const QString& relative, const QByteArray& contents) override
    {
        m_server.writeFile("/tab/" + relative, contents);
    }
    std::shared_ptr<RemoteFileSystem> makeClient(RemoteServerMessageHandler onMessage) override
    {
        FTPClientOptions options;
        options.controlConnectTimeout = 20s;
        options.replyTimeout = 30s;
        return std::make_shared<FTPRemoteFileSystem>(FTPRemoteFileSystem::Variant::ftp, "127.0.0.1",
                                                     port(), user(), password(),
                                                     std::move(onMessage), options);
    }

private:
    Server m_server;
};

// The rows of every server: a rename or move onto a taken name is refused with the text of a
// local rename, and both items stay as they were; a free name still renames; a new folder passes
// over a name the server took after the listing.
void expectNothingIsReplaced(ServerUnderTest& server)
{
    server.writeFile("a.txt", "alpha");
    server.writeFile("b.txt", "bravo");
    server.makeFolder("first");
    server.writeFile("first/inside.txt", "kept");
    server.makeFolder("second");
    server.makeFolder("sub");
    server.writeFile("sub/b.txt", "elsewhere");
    const auto local = TestSupport::makeScratchDir();
    auto connection = makeConnection(server.protocol(), "127.0.0.1", server.port(), server.user(),
                                     server.remoteRoot());
    RemoteBrowserViewModel model(
        *connection, testDependencies(server.password(), local->filePath("drag"),
                                      [&](const RemoteConnection&, const QString&,
                                          RemoteServerMessageHandler onMessage) {
                                          return server.makeClient(std::move(onMessage));
                                      }));
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
    const auto entry = [&](const QString& name) {
        for (const RemoteFileEntry& listed : model.entries())
            if (listed.name == name)
                return listed;
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return RemoteFileEntry{};
    };
    const QString disk = server.diskRoot();

    struct Refused {
        const char* entry;
        const char* newName;
        const char* taken;
    };
    for (const Refused& row :
         {Refused{"a.txt", "b.txt", "b.txt"}, Refused{"first", "second", "second"},
          Refused{"a.txt", "sub/b.txt", "sub/b.txt"}}) {
        SCOPED_TRACE(row.newName);
        model.setErrorMessage(std::nullopt);
        ASSERT_TRUE(await(model.commitRename(entry(row.entry), row.newName)));
        EXPECT_EQ(model.errorMessage(),
                  L10n::format("filelist.rename.name_in_use %@", {row.newName}));
        EXPECT_TRUE(QFileInfo::exists(disk + u'/' + row.taken));
        EXPECT_TRUE(QFileInfo::exists(disk + u'/' + row.entry));
    }
    EXPECT_EQ(readAll(disk + "/b.txt"), "bravo");
    EXPECT_EQ(readAll(disk + "/sub/b.txt"), "elsewhere");
    EXPECT_EQ(readAll(disk + "/a.txt"), "alpha");
    EXPECT_EQ(readAll(disk + "/first/inside.txt"), "kept");
    EXPECT_TRUE(QFileInfo(disk + "/second").isDir());

    // Another client makes the default folder after the tab listed (through the server, whose
    // own view of its disk may lag behind): the new folder takes the next name.
    const QString base = L10n::text("remote.new_folder.default_name");
    {
        const std::shared_ptr<RemoteFileSystem> other = server.makeClient({});
        other->connect().waitForFinished();
        other->createDirectory(RemoteBrowserViewModel::joinRemotePath(server.remoteRoot(), base))
            .waitForFinished();
        other->disconnect().waitForFinished();
    }
    server.writeFile(base + "/theirs.txt", "theirs");
    model.setErrorMessage(std::nullopt);
    ASSERT_TRUE(await(model.createNewFolder()));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or("").toStdString();
    EXPECT_TRUE(QFileInfo(disk + u'/' + base + " 2").isDir());
    EXPECT_EQ(readAll(disk + u'/' + base + "/theirs.txt"), "theirs");

    // A free name renames as before.
    ASSERT_TRUE(await(model.commitRename(entry("a.txt"), "c.txt")));
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or("").toStdString();
    EXPECT_EQ(readAll(disk + "/c.txt"), "alpha");
    EXPECT_FALSE(QFileInfo::exists(disk + "/a.txt"));
}

// An upload into a folder where its name was free when it began, while another client makes a
// file of that name before the upload is put in place: the user is asked as for a name taken
// from the start, and nothing is replaced unless the answer says so.
void expectAnUploadKeepsAFileMadeWhileItRan(ServerUnderTest& server)
{
    // Made before the tab lists: rclone's view of its disk may lag behind.
    for (const char* folder : {"keep", "skip", "replace"})
        server.makeFolder(folder);
    const auto local = TestSupport::makeScratchDir();
    std::shared_ptr<HeldUploadRemoteFileSystem> held;
    auto connection = makeConnection(server.protocol(), "127.0.0.1", server.port(), server.user(),
                                     server.remoteRoot());
    RemoteBrowserViewModel model(
        *connection, testDependencies(server.password(), local->filePath("drag"),
                                      [&](const RemoteConnection&, const QString&,
                                          RemoteServerMessageHandler onMessage) {
                                          held = std::make_shared<HeldUploadRemoteFileSystem>(
                                              server.makeClient(std::move(onMessage)));
                                          return held;
                                      }));
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
    const std::shared_ptr<RemoteFileSystem> other = server.makeClient({});
    other->connect().waitForFinished();
    TestSupport::writeFile(local->filePath("theirs.txt"), "theirs");

    struct Row {
        FileTransferConflictPolicy answer;
        const char* folder;
        QStringList names;
        QByteArray atTarget;
    };
    const Row rows[] = {
        {FileTransferConflictPolicy::keepBoth, "keep", {"report (2).txt", "report.txt"}, "theirs"},
        {FileTransferConflictPolicy::skip, "skip", {"report.txt"}, "theirs"},
        {FileTransferConflictPolicy::replace, "replace", {"report.txt"}, "mine"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        const QString folder =
            RemoteBrowserViewModel::joinRemotePath(server.remoteRoot(), row.folder);
        const QString onDisk = server.diskRoot() + u'/' + row.folder;
        TestSupport::writeFile(local->filePath(QStringLiteral("%1/report.txt").arg(row.folder)),
                               "mine");
        const std::shared_ptr<TestSupport::ThreadGate> gate = held->holdNextUpload();
        QFuture<void> upload = model.performUpload(
            {QUrl::fromLocalFile(local->filePath(QStringLiteral("%1/report.txt").arg(row.folder)))},
            folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->held(); }, 30'000))
            << messages(*model.activityLog()).join(u'\n').toStdString();
        EXPECT_FALSE(model.pendingConflict()) << "the name was free when the upload began";
        EXPECT_NO_THROW(other
                            ->uploadFile(QUrl::fromLocalFile(local->filePath("theirs.txt")),
                                         folder + "/report.txt")
                            .waitForFinished());
        gate->open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.pendingConflict().has_value(); }, 30'000));
        EXPECT_EQ(model.pendingConflict()->displayPath, folder + "/report.txt");
        EXPECT_EQ(model.pendingConflict()->reason, RemoteTransferService::ConflictReason::exists);
        model.resolveConflict({row.answer, false});
        ASSERT_TRUE(await(upload));
        EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or("").toStdString();
        EXPECT_EQ(QDir(onDisk).entryList(QDir::Files | QDir::Hidden), row.names);
        EXPECT_EQ(readAll(onDisk + "/report.txt"), row.atTarget);
        if (row.names.size() > 1) {
            EXPECT_EQ(readAll(onDisk + "/report (2).txt"), "mine");
        }
    }
    other->disconnect().waitForFinished();
}

// A file in a folder that refuses new files: its replacement cannot go through a temporary
// beside it. The user is told so and may write the file in place or skip it; a new file there
// fails with that reason, not a bare "permission denied".
void expectAReplacementInALockedFolderIsWrittenInPlaceOnlyWhenAllowed(ServerUnderTest& server)
{
    server.makeFolder("locked");
    server.writeFile("locked/report.txt", "old report");
    server.refuseNewFiles("locked");
    const auto local = TestSupport::makeScratchDir();
    TestSupport::writeFile(local->filePath("report.txt"), "the new report");
    TestSupport::writeFile(local->filePath("new.txt"), "new");
    auto connection = makeConnection(server.protocol(), "127.0.0.1", server.port(), server.user(),
                                     server.remoteRoot());
    RemoteBrowserViewModel model(
        *connection, testDependencies(server.password(), local->filePath("drag"),
                                      [&](const RemoteConnection&, const QString&,
                                          RemoteServerMessageHandler onMessage) {
                                          return server.makeClient(std::move(onMessage));
                                      }));
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
    const QString locked = RemoteBrowserViewModel::joinRemotePath(server.remoteRoot(), "locked");
    const QString onDisk = server.diskRoot() + "/locked";
    const auto prompted = [&](RemoteTransferService::ConflictReason reason) {
        return QTest::qWaitFor(
            [&] { return model.pendingConflict() && model.pendingConflict()->reason == reason; },
            30'000);
    };

    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "written in place" : "skipped");
        QFuture<void> upload =
            model.performUpload({QUrl::fromLocalFile(local->filePath("report.txt"))}, locked);
        ASSERT_TRUE(prompted(RemoteTransferService::ConflictReason::exists));
        model.resolveConflict({FileTransferConflictPolicy::replace, false});
        ASSERT_TRUE(prompted(RemoteTransferService::ConflictReason::newFilesRefused));
        EXPECT_EQ(model.pendingConflict()->displayPath, locked + "/report.txt");
        model.resolveConflict(
            {allowed ? FileTransferConflictPolicy::replace : FileTransferConflictPolicy::skip,
             false});
        ASSERT_TRUE(await(upload));
        EXPECT_FALSE(model.errorMessage()) << model.errorMessage().value_or("").toStdString();
        EXPECT_EQ(readAll(onDisk + "/report.txt"), allowed ? "the new report" : "old report");
        EXPECT_EQ(QDir(onDisk).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
    }
    EXPECT_TRUE(messages(*model.activityLog())
                    .contains(L10n::format("remote.activity.upload.in_place %@", {"report.txt"})));

    // A new file cannot be made there at all: the log says why.
    ASSERT_TRUE(
        await(model.performUpload({QUrl::fromLocalFile(local->filePath("new.txt"))}, locked)));
    const QString refused = L10n::format("remote.transfer.error.new_files_refused %@", {locked});
    EXPECT_TRUE(
        messages(*model.activityLog())
            .contains(L10n::format("remote.activity.transfer.fail %@ %@", {"new.txt", refused})))
        << messages(*model.activityLog()).join(u'\n').toStdString();
    EXPECT_EQ(QDir(onDisk).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
}

TEST(RemoteInPlaceReplace, OpenSsh)
{
    OpenSshServer server;
    expectAReplacementInALockedFolderIsWrittenInPlaceOnlyWhenAllowed(server);
}

TEST(RemoteInPlaceReplace, Vsftpd)
{
    FtpServer<VsftpdServer> server(false);
    expectAReplacementInALockedFolderIsWrittenInPlaceOnlyWhenAllowed(server);
}

TEST(RemoteInPlaceReplace, PureFtpd)
{
    FtpServer<PureFtpdServer> server;
    expectAReplacementInALockedFolderIsWrittenInPlaceOnlyWhenAllowed(server);
}

TEST(RemoteTakenNames, OpenSsh)
{
    OpenSshServer server;
    expectNothingIsReplaced(server);
}

TEST(RemoteTakenNames, RcloneServeSftp)
{
    RcloneServer server;
    expectNothingIsReplaced(server);
}

TEST(RemoteTakenNames, Vsftpd)
{
    FtpServer<VsftpdServer> server(false);
    expectNothingIsReplaced(server);
}

TEST(RemoteTakenNames, PureFtpd)
{
    FtpServer<PureFtpdServer> server;
    expectNothingIsReplaced(server);
}

TEST(RemoteUploadOntoANameMadeMeanwhile, OpenSsh)
{
    OpenSshServer server;
    expectAnUploadKeepsAFileMadeWhileItRan(server);
}

TEST(RemoteUploadOntoANameMadeMeanwhile, RcloneServeSftp)
{
    RcloneServer server;
    expectAnUploadKeepsAFileMadeWhileItRan(server);
}

TEST(RemoteUploadOntoANameMadeMeanwhile, Vsftpd)
{
    FtpServer<VsftpdServer> server(false);
    expectAnUploadKeepsAFileMadeWhileItRan(server);
}

TEST(RemoteUploadOntoANameMadeMeanwhile, PureFtpd)
{
    FtpServer<PureFtpdServer> server;
    expectAnUploadKeepsAFileMadeWhileItRan(server);
}

} // namespace
