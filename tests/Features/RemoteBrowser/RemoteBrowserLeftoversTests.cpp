// A cut upload whose clean-up could not reach its server leaves a temporary there; the next time
// a tab connects to that server the temporary goes, whichever folder it is in. Real servers,
// checked on their disks.

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "CuttingRemoteFileSystem.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"
#include "Support/VsftpdServer.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;
using namespace std::chrono_literals;
using Case = RemoteBrowserViewModel::State::Case;

namespace {

// What the test needs of a server: its tab's connection, a client, and a way to kill it and
// bring it back.
struct ServerSide {
    // The fields are filled by position in both tests, so their order here must match the brace
    // lists there. The three functions capture the test's server object by reference and must not
    // be called once it is gone.
    QString protocol;
    int port = 0;
    QString user;
    QString password;
    // The folder the tab opens and the one the upload goes to, with the latter's place on disk.
    QString tabFolder;
    QString uploadFolder;
    QString uploadFolderOnDisk;
    std::function<std::shared_ptr<RemoteFileSystem>(RemoteServerMessageHandler)> makeClient;
    std::function<void()> kill;
    std::function<bool()> restart;
};

// QDir leaves hidden files out unless asked, so the Hidden flag keeps a temporary with a dot name
// in the count. A folder that cannot be read also gives an empty list, which is why the helper
// below first insists on finding one temporary before it waits for none.
QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList({"*.tptmp"}, QDir::Files | QDir::Hidden);
}

// Runs one model through two connections: the first upload is cut by killing the server, then the
// server is restarted and start() is called again on the same model. The ASSERT lines leave only
// this helper, so the caller's own clean-up still runs after a failure.
void expectTheNextConnectionRemovesACutUploadsTemporary(const ServerSide& server)
{
    const auto local = TestSupport::makeScratchDir();
    QByteArray payload(24 * 1024 * 1024 + 5, Qt::Uninitialized);
    // The multiplier alone would repeat every 256 bytes; the division moves the pattern on by one
    // every 4093 bytes, so blocks at different offsets differ. Byte 4093, for example, is 53209 +
    // 1 = 53210, which masked to eight bits gives 218.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 13 + i / 4093) & 0xff);
    const QString source = local->filePath("big.bin");
    TestSupport::writeFile(source, payload);

    // Declared before the model because the model's client factory writes to it by reference. Each
    // call of the factory replaces the pointer, so it refers to the latest client made.
    std::shared_ptr<CuttingRemoteFileSystem> cutting;
    auto connection =
        makeConnection(server.protocol, "127.0.0.1", server.port, server.user, server.tabFolder);
    RemoteBrowserViewModel model(
        *connection,
        testDependencies(
            server.password, local->filePath("drag"),
            [&](const RemoteConnection&, const QString&, RemoteServerMessageHandler onMessage) {
                // The wrapper sits around the real client and gets 2 MiB as its limit, far below
                // the payload of 24 MiB and 5 bytes, along with the function that kills the
                // server.
                cutting = std::make_shared<CuttingRemoteFileSystem>(
                    server.makeClient(std::move(onMessage)), 2 * 1024 * 1024, server.kill);
                return cutting;
            }));
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();

    // The server dies during the upload and stays down through the retries and the clean-up.
    QFuture<void> upload = model.performUpload({QUrl::fromLocalFile(source)}, server.uploadFolder);
    // The upload runs on while the event loop turns here, so the future is kept and awaited only
    // after the hold has been seen and reopened. Awaiting it first would leave nobody to call
    // reopen().
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutting->holdsAnUpload(); }, 60'000));
    cutting->reopen();
    ASSERT_TRUE(await(upload));
    // Without this check the final wait could succeed with nothing ever having been removed.
    // Exactly one file is expected, however many attempts the upload made.
    ASSERT_EQ(temporariesIn(server.uploadFolderOnDisk).size(), 1)
        << "the cut upload left no temporary to remove";
    EXPECT_FALSE(QFileInfo::exists(server.uploadFolderOnDisk + "/big.bin"));

    // The server is back, and the user retries the tab, which lists another folder.
    ASSERT_TRUE(server.restart());
    // The second start() must really reconnect, since the state after it has to be ready again.
    // The tab lists its own folder, not the upload folder, so the temporary cannot be found
    // through that listing.
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
    // The temporary goes, and so do the notes of the attempts that never reached the server.
    const QString key = RemoteBrowserViewModel::uploadJournalKey(*connection);
    // The removal may end after start() has finished, so the disk and the journal are polled for
    // up to 30 seconds. Both must be empty at the same moment; an empty folder with notes still in
    // the journal keeps the wait going.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return temporariesIn(server.uploadFolderOnDisk).isEmpty()
                   && RemoteUploadJournal::leftovers(key).isEmpty();
        },
        30'000))
        << temporariesIn(server.uploadFolderOnDisk).join(", ").toStdString() << " / "
        << RemoteUploadJournal::leftovers(key).join(", ").toStdString();
}

TEST(RemoteBrowserLeftovers, OpenSsh)
{
    SshdTestServer sshd;
    QString error;
    ASSERT_TRUE(sshd.start(&error)) << error.toStdString();
    const auto keys = TestSupport::makeScratchDir();
    auto hostKeys = std::make_shared<HostKeyStore>(keys->filePath("hostkeys.json"));
    // The store gets the server's key before any client exists, and the same store then serves the
    // folder creation and each client the model makes.
    sshd.trustHostKey(*hostKeys);
    const QString root =
        sshd.userHome() + "/tp-leftovers-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    sshd.createFoldersAsUser({root, root + "/up"}, hostKeys);
    // Declared after the server and the key store, so it runs before they are destroyed, also when
    // a check in the helper has failed.
    const auto cleanup = qScopeGuard([&] { QDir(root).removeRecursively(); });
    // The upload folder appears twice because an SFTP path here is also the path on this machine's
    // disk. It lies inside the tab's folder, one level below what the tab lists.
    ServerSide server{"sftp",
                      sshd.port(),
                      SshdTestServer::userName,
                      SshdTestServer::password,
                      root,
                      root + "/up",
                      root + "/up",
                      [&](RemoteServerMessageHandler onMessage) {
                          auto client = std::make_shared<SFTPRemoteFileSystem>(
                              "127.0.0.1", sshd.port(), SshdTestServer::userName,
                              SshdTestServer::password, std::move(onMessage), hostKeys);
                          client->setReconnectPause(10ms);
                          return client;
                      },
                      [&] { sshd.kill(); },
                      [&] {
                          // The helper sees only true or false, so the server's own error text is
                          // reported here, where it is still known.
                          QString restartError;
                          const bool back = sshd.restart(&restartError);
                          EXPECT_TRUE(back) << restartError.toStdString();
                          return back;
                      }};
    expectTheNextConnectionRemovesACutUploadsTemporary(server);
}

TEST(RemoteBrowserLeftovers, Vsftpd)
{
    VsftpdServer vsftpd(false);
    ASSERT_TRUE(vsftpd.isRunning());
    vsftpd.makeFolder("/home");
    vsftpd.makeFolder("/up");
    // Here the two folders are siblings, so the upload folder is not even below the one the tab
    // opens. Server paths differ from disk paths, hence localPath() for the place to check.
    ServerSide server{"ftp",
                      vsftpd.port(),
                      VsftpdServer::user,
                      VsftpdServer::password,
                      "/home",
                      "/up",
                      vsftpd.localPath("/up"),
                      [&](RemoteServerMessageHandler onMessage) {
                          FTPClientOptions options;
                          options.controlConnectTimeout = 20s;
                          options.replyTimeout = 30s;
                          options.reconnectPause = 10ms;
                          return std::make_shared<FTPRemoteFileSystem>(
                              FTPRemoteFileSystem::Variant::ftp, "127.0.0.1", vsftpd.port(),
                              VsftpdServer::user, VsftpdServer::password, std::move(onMessage),
                              options);
                      },
                      [&] { vsftpd.kill(); },
                      [&] { return vsftpd.restart(); }};
    expectTheNextConnectionRemovesACutUploadsTemporary(server);
}

} // namespace
