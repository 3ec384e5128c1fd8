/*
 * Drives one model through a full session against a running FTP server and checks each step on the
 * server's disk as well as in the model. The steps build on each other: the upload creates the
 * folder that is renamed, the rename leaves it selected, and that selection is what gets
 * downloaded and then deleted. Stopping the server comes last, because the tab has no session
 * after it.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Support/VsftpdServer.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;
using namespace std::chrono_literals;
using Case = RemoteBrowserViewModel::State::Case;

namespace {

// The whole round of a remote tab on a real vsftpd: connect, list, upload a folder, rename,
// download it back, delete, and the failure view when the server is gone.
TEST(RemoteBrowserFtp, ATabWorksEndToEnd)
{
    VsftpdServer server(false);
    ASSERT_TRUE(server.isRunning());
    server.makeFolder("/pub");
    server.writeFile("/pub/readme.txt", "hello");
    auto local = TestSupport::makeScratchDir();
    TestSupport::writeFile(local->filePath("batch/one.txt"), "1");
    TestSupport::writeFile(local->filePath("batch/nested/two.txt"), "2");

    auto connection = makeConnection("ftp", "127.0.0.1", server.port(), VsftpdServer::user,
                                     QStringLiteral("/pub"));
    RemoteBrowserViewModel model(
        *connection, testDependencies(VsftpdServer::password, local->filePath("drag"),
                                      [](const RemoteConnection& c, const QString& secret,
                                         RemoteServerMessageHandler onMessage) {
                                          // Short limits bound the waits once the server has been
                                          // stopped: 5 seconds to connect, 10 for a reply and 10
                                          // milliseconds between attempts.
                                          FTPClientOptions options;
                                          options.controlConnectTimeout = 5s;
                                          options.replyTimeout = 10s;
                                          options.reconnectPause = 10ms;
                                          return std::make_shared<FTPRemoteFileSystem>(
                                              FTPRemoteFileSystem::Variant::ftp, c.server(),
                                              int(c.port()), c.username(), secret,
                                              std::move(onMessage), options);
                                      }));
    ASSERT_TRUE(await(model.start()));
    ASSERT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
    EXPECT_EQ(model.currentPath(), "/pub");
    ASSERT_EQ(model.entries().size(), 1);
    EXPECT_TRUE(messages(*model.activityLog())
                    .contains(L10n::format("remote.activity.connecting %@ %@ %@",
                                           {"FTP", "127.0.0.1", QString::number(server.port())})));

    ASSERT_TRUE(
        await(model.performUpload({QUrl::fromLocalFile(local->filePath("batch"))}, "/pub")));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(readAll(server.localPath("/pub/batch/nested/two.txt")), "2");
    // The model lists the folder again after the upload without being told to: the new folder
    // joins readme.txt.
    EXPECT_EQ(model.entries().size(), 2);

    // Taken as a copy, since the rename replaces the list it comes from. The folder stands before
    // readme.txt, and the check below guards that.
    RemoteFileEntry batch = model.entries().first();
    ASSERT_TRUE(batch.isDirectory);
    ASSERT_TRUE(await(model.commitRename(batch, "renamed")));
    EXPECT_TRUE(QFileInfo(server.localPath("/pub/renamed")).isDir());
    EXPECT_EQ(model.selectedEntries().size(), 1);

    const QString destination = local->filePath("back");
    QDir().mkpath(destination);
    // No entries are named, and the renamed folder, which is the selected one, comes down with its
    // nested file.
    ASSERT_TRUE(await(model.download({}, QUrl::fromLocalFile(destination))));
    EXPECT_EQ(readAll(destination + "/renamed/nested/two.txt"), "2");

    // The selection has to survive the download, otherwise there would be nothing left to delete
    // here.
    ASSERT_TRUE(await(model.confirmDelete(model.selectedEntries())));
    EXPECT_FALSE(QFileInfo::exists(server.localPath("/pub/renamed")));
    EXPECT_FALSE(model.errorMessage());

    // The server goes away: the next listing loses the session and shows the failure view.
    server.stop();
    // The future finishes normally even though the listing fails, so the outcome has to be read
    // from the state. Going to the folder already open still asks the server.
    ASSERT_TRUE(await(model.navigate("/pub")));
    EXPECT_EQ(model.state().kind, Case::failed);
    EXPECT_FALSE(model.state().message.isEmpty());
}

} // namespace
