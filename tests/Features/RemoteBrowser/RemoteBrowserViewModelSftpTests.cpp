/*
 * Tests the remote tab's model against a running SSH server, from connecting and moving between
 * folders to transfers with conflicts, the clipboard and dragging out. The fixture gives each test
 * its own server, key store and remote folder, and builds the model on demand. Since the server's
 * folders are also on the local disk, results are checked there directly, next to the model's
 * listing, log and alerts. Operations return futures that the tests await before looking; where a
 * transfer stops to ask, the test waits for the prompt, answers it and only then awaits the
 * transfer.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "Support/SshdTestServer.h"
#include "RemoteBrowserTestSupport.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace RemoteBrowserTestSupport;
using Case = RemoteBrowserViewModel::State::Case;
using Policy = FileTransferConflictPolicy;

namespace {

// A model on a real sshd: the test user's home holds a fresh folder per test, made through a
// client so that the test user owns it.
class RemoteBrowserSftpTest : public ::testing::Test {
protected:
    // The order matters: the server must run before its key can be stored, the scratch folder must
    // exist before the key store gets a file in it, and the remote folders are made by a client
    // that needs that store. Parents come before children in the list.
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(m_server.start(&error)) << error.toStdString();
        m_local = TestSupport::makeScratchDir();
        m_hostKeys = std::make_shared<HostKeyStore>(m_local->filePath("hostkeys.json"));
        m_server.trustHostKey(*m_hostKeys);
        m_root = m_server.userHome() + QStringLiteral("/tp-browser-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_server.createFoldersAsUser({m_root, m_root + "/sub", m_root + "/sub/deeper"},
                                     m_hostKeys);
        // Written straight to the disk, because the path the server uses is also a local path.
        TestSupport::writeFile(m_root + "/a.txt", "alpha");
    }

    void TearDown() override
    {
        // The model goes first, before the connection it was made from and before the folder it
        // may still be showing. The server is a member and is still up at this point.
        m_model.reset();
        m_connection.reset();
        QDir(m_root).removeRecursively();
    }

    // A second call in the same test destroys the former model, so a reference returned earlier
    // must not be used after it.
    RemoteBrowserViewModel& makeModel(const std::optional<QString>& remotePath,
                                      const QString& secret = SshdTestServer::password)
    {
        m_connection = makeConnection(QStringLiteral("sftp"), QStringLiteral("127.0.0.1"),
                                      m_server.port(), SshdTestServer::userName, remotePath);
        // A local copy lets the factory hold the store by shared ownership instead of capturing
        // the fixture.
        auto hostKeys = m_hostKeys;
        m_model = std::make_unique<RemoteBrowserViewModel>(
            *m_connection,
            testDependencies(secret, m_local->filePath("drag"),
                             [hostKeys](const RemoteConnection& c, const QString& password,
                                        RemoteServerMessageHandler onMessage) {
                                 return std::make_shared<SFTPRemoteFileSystem>(
                                     c.server(), c.port(), c.username(), password,
                                     std::move(onMessage), hostKeys);
                             }));
        return *m_model;
    }

    RemoteBrowserViewModel& startedModel()
    {
        RemoteBrowserViewModel& model = makeModel(m_root);
        // EXPECT is used because gtest's fatal ASSERT macros return without a value and cannot
        // stand in a function that returns a reference.
        EXPECT_TRUE(await(model.start()));
        EXPECT_EQ(model.state().kind, Case::ready) << model.state().message.toStdString();
        return model;
    }

    // Waits for the conflict prompt a running transfer raises.
    bool awaitPrompt(RemoteBrowserViewModel& model)
    {
        return QTest::qWaitFor([&] { return model.pendingConflict().has_value(); }, 30'000);
    }

    static QStringList names(const RemoteBrowserViewModel& model)
    {
        QStringList result;
        for (const RemoteFileEntry& entry : model.entries())
            result.append(entry.name);
        return result;
    }

    // Members are destroyed from the bottom up, so the model goes before the key store and the
    // server goes last.
    SshdTestServer m_server;
    std::unique_ptr<QTemporaryDir> m_local;
    std::shared_ptr<HostKeyStore> m_hostKeys;
    QString m_root;
    std::unique_ptr<RemoteConnection> m_connection;
    std::unique_ptr<RemoteBrowserViewModel> m_model;
};

TEST_F(RemoteBrowserSftpTest, StartListsTheSavedFolderOnceAndReconnectsAfterDisconnect)
{
    RemoteBrowserViewModel& model = makeModel(m_root);
    // A new model already reports connecting before start() is called, with no folder open yet.
    EXPECT_EQ(model.state().kind, Case::connecting);
    EXPECT_TRUE(model.currentPath().isEmpty());

    ASSERT_TRUE(await(model.start()));
    EXPECT_EQ(model.state().kind, Case::ready);
    EXPECT_EQ(model.currentPath(), m_root);
    // Folders are listed before files, otherwise "a.txt" would come first. Later tests rely on
    // this when they take the last entry as the file.
    EXPECT_EQ(names(model), (QStringList{"sub", "a.txt"}));
    const QString connecting =
        L10n::format("remote.activity.connecting %@ %@ %@",
                     {"SFTP", "127.0.0.1", QString::number(m_server.port())});
    const QStringList lines = messages(*model.activityLog());
    EXPECT_TRUE(lines.contains(connecting));
    EXPECT_TRUE(lines.contains(L10n::text("remote.activity.connected")));
    EXPECT_TRUE(lines.contains(L10n::format("remote.activity.navigated %@ %lld", {m_root, "2"})));

    // Showing the tab again does not reconnect.
    const qsizetype lineCount = model.activityLog()->entries().size();
    ASSERT_TRUE(await(model.start()));
    // A reconnect would have added lines to the log, so an unchanged count shows that start() does
    // nothing on a ready tab.
    EXPECT_EQ(model.activityLog()->entries().size(), lineCount);

    ASSERT_TRUE(await(model.disconnect()));
    EXPECT_EQ(model.state().kind, Case::disconnected);
    EXPECT_EQ(messages(*model.activityLog()).last(), L10n::text("remote.activity.disconnected"));
    ASSERT_TRUE(await(model.start()));
    EXPECT_EQ(model.state().kind, Case::ready);
    // One line for the first start and one for the start after the disconnect; the call in between
    // added none.
    EXPECT_EQ(messages(*model.activityLog()).count(connecting), 2);
}

TEST_F(RemoteBrowserSftpTest, StartWithoutSavedPathOpensHomeAndWrongSecretShowsFailure)
{
    // This passes an empty string inside the optional, not an absent value, and the model opens
    // the user's home folder for it.
    RemoteBrowserViewModel& home = makeModel(QString());
    ASSERT_TRUE(await(home.start()));
    EXPECT_EQ(home.currentPath(), m_server.userHome());

    RemoteBrowserViewModel& refused = makeModel(m_root, QStringLiteral("wrong"));
    ASSERT_TRUE(await(refused.start()));
    const QString expected = RemoteFileSystemError::authentication().description();
    // A refused login is shown in the tab's own state and as the last log line, at error level.
    // The separate alert text stays empty, so the user is not told twice.
    EXPECT_EQ(refused.state(), RemoteBrowserViewModel::State::failed(expected));
    EXPECT_EQ(messages(*refused.activityLog()).last(), expected);
    EXPECT_EQ(refused.activityLog()->entries().last().level, RemoteActivityLog::Level::error);
    EXPECT_FALSE(refused.errorMessage());
}

TEST_F(RemoteBrowserSftpTest, NavigationKeepsHistoryAndLastNavigationWins)
{
    RemoteBrowserViewModel& model = startedModel();
    ASSERT_TRUE(await(model.navigate(m_root + "/sub")));
    ASSERT_TRUE(await(model.navigate(m_root + "/sub/deeper")));
    // The stack holds the folders that were left, oldest first, and not the current one.
    EXPECT_EQ(model.backStack(), (QStringList{m_root, m_root + "/sub"}));
    ASSERT_TRUE(await(model.navigate(m_root + "/sub/deeper"))); // a reload records nothing
    EXPECT_EQ(model.backStack().size(), 2);

    ASSERT_TRUE(await(model.goBack()));
    EXPECT_EQ(model.currentPath(), m_root + "/sub");
    // Going back takes the last folder off the stack and opens it, so the stack shrinks from two
    // folders to one.
    EXPECT_EQ(model.backStack(), (QStringList{m_root}));
    ASSERT_TRUE(await(model.navigateUp()));
    EXPECT_EQ(model.currentPath(), m_root);

    // Two navigations in flight: only the later one is applied, whatever finishes first.
    QFuture<void> first = model.navigate(m_root + "/sub");
    QFuture<void> second = model.navigate(m_root + "/sub/deeper");
    // Both futures are awaited, the overtaken one too, so a late first answer would still be
    // noticed by the checks below.
    ASSERT_TRUE(await(first) && await(second));
    EXPECT_EQ(model.currentPath(), m_root + "/sub/deeper");
    EXPECT_EQ(model.state().kind, Case::ready);

    // A folder that cannot be listed keeps the session and the listing, and shows an alert.
    ASSERT_TRUE(await(model.navigate(m_root + "/missing")));
    EXPECT_EQ(model.state().kind, Case::ready);
    // The model stays where the last good listing was, so the path only changes when a listing
    // succeeds. Compare the lost connection, which changes the state instead.
    EXPECT_EQ(model.currentPath(), m_root + "/sub/deeper");
    EXPECT_TRUE(model.errorMessage().has_value());
}

TEST_F(RemoteBrowserSftpTest, NewFolderRenameAndDeleteWorkOnTheServer)
{
    RemoteBrowserViewModel& model = startedModel();
    const QString base = L10n::text("remote.new_folder.default_name");

    ASSERT_TRUE(await(model.createNewFolder()));
    // The second call finds the default name taken and adds " 2" to it. Only this latest folder
    // stays selected.
    ASSERT_TRUE(await(model.createNewFolder()));
    EXPECT_TRUE(QFileInfo(m_root + "/" + base).isDir());
    EXPECT_TRUE(QFileInfo(m_root + "/" + base + " 2").isDir());
    EXPECT_EQ(model.selectedEntryIDs(), (QSet<QString>{m_root + "/" + base + " 2"}));
    // Each new folder opens its rename a moment later; the latest one ends up pending.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.pendingRename() && model.pendingRename()->name == base + " 2"; }, 2000));

    // Copied before the rename, because the entries are replaced when the folder is listed again.
    const RemoteFileEntry file = model.entries().last();
    ASSERT_EQ(file.name, "a.txt");
    // Spaces and the line break around the typed name are dropped, so the file on disk becomes
    // "b.txt". The pending rename is closed and the renamed entry selected under its new path.
    ASSERT_TRUE(await(model.commitRename(file, QStringLiteral("  b.txt \n"))));
    EXPECT_FALSE(model.pendingRename());
    EXPECT_EQ(readAll(m_root + "/b.txt"), "alpha");
    EXPECT_EQ(model.selectedEntryIDs(), (QSet<QString>{m_root + "/b.txt"}));

    // One of three deletions fails: the others go on and the alert counts the failure.
    const RemoteFileEntry missing{m_root + "/gone", "gone", false, std::nullopt, std::nullopt};
    QList<RemoteFileEntry> doomed;
    for (const RemoteFileEntry& entry : model.entries()) {
        if (entry.name.startsWith(base))
            doomed.append(entry);
    }
    // Placed between the two real folders: the second one can only disappear if the deletion
    // carries on after the failure. The start line counts all three, the alert only the one that
    // failed.
    doomed.insert(1, missing);
    ASSERT_TRUE(await(model.confirmDelete(doomed)));
    EXPECT_FALSE(QFileInfo::exists(m_root + "/" + base));
    EXPECT_FALSE(QFileInfo::exists(m_root + "/" + base + " 2"));
    EXPECT_EQ(model.errorMessage(), L10n::format("remote.delete.partial_failure %lld", {"1"}));
    const QStringList lines = messages(*model.activityLog());
    EXPECT_TRUE(lines.contains(L10n::format("remote.activity.delete.start %lld", {"3"})));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        // Formatting with an empty reason gives just the beginning of the line, so the test does
        // not depend on the wording of the server's error.
        return line.startsWith(L10n::format("remote.activity.delete.fail %@ %@", {"gone", ""}));
    }));
    EXPECT_EQ(names(model), (QStringList{"sub", "b.txt"}));
}

TEST_F(RemoteBrowserSftpTest, UploadAndDownloadAskOnConflictsAndRefuseWhileBusy)
{
    RemoteBrowserViewModel& model = startedModel();
    const QString source = m_local->filePath("up");
    TestSupport::writeFile(source + "/x.txt", "x1");
    TestSupport::writeFile(source + "/.hidden", "h");
    TestSupport::writeFile(m_local->filePath("a.txt"), "replacement");

    // The folder goes up with its hidden file; a.txt meets the existing remote file.
    QFuture<void> upload = model.performUpload(
        {QUrl::fromLocalFile(source), QUrl::fromLocalFile(m_local->filePath("a.txt"))},
        model.currentPath());
    // The transfer cannot end before the prompt is answered, so the prompt is awaited here and the
    // upload itself further down.
    ASSERT_TRUE(awaitPrompt(model));
    EXPECT_EQ(model.pendingConflict()->displayPath, m_root + "/a.txt");
    EXPECT_EQ(model.pendingConflict()->direction, RemoteTransferService::Direction::upload);
    EXPECT_EQ(model.pendingConflict()->remaining, 2);
    // Busy while the engine waits: another transfer and navigation are refused.
    ASSERT_TRUE(await(model.performDownload(model.entries(), QUrl::fromLocalFile(source))));
    EXPECT_EQ(model.errorMessage(), L10n::text("transfer.error.busy"));
    // The false means that the answer holds for this one conflict only.
    model.resolveConflict({Policy::replace, false});
    model.resolveConflict({Policy::skip, false}); // a second answer changes nothing
    ASSERT_TRUE(await(upload));
    EXPECT_EQ(readAll(m_root + "/up/x.txt"), "x1");
    EXPECT_EQ(readAll(m_root + "/up/.hidden"), "h");
    EXPECT_EQ(readAll(m_root + "/a.txt"), "replacement");
    // Hidden files are included, so this also shows that no temporary file was left beside a.txt.
    EXPECT_EQ(QDir(m_root).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.txt"}));
    EXPECT_EQ(names(model), (QStringList{"sub", "up", "a.txt"}));
    EXPECT_FALSE(model.transferProgress()->isActive());
    // Three files were sent: x.txt, the hidden one and a.txt. The folder itself is not counted.
    EXPECT_TRUE(messages(*model.activityLog())
                    .contains(L10n::format("remote.activity.batch.done %lld", {"3"})));

    // Downloading twice: the second run keeps both copies for every conflict after one answer.
    const QString destination = m_local->filePath("down");
    QDir().mkpath(destination);
    // The list is copied so that both downloads work on the same entries.
    const QList<RemoteFileEntry> everything = model.entries();
    // The destination is empty, so no prompt may appear; one would leave this wait without an
    // answer until it times out.
    ASSERT_TRUE(await(model.performDownload(everything, QUrl::fromLocalFile(destination))));
    EXPECT_EQ(readAll(destination + "/up/x.txt"), "x1");
    EXPECT_TRUE(QFileInfo(destination + "/sub/deeper").isDir());
    QFuture<void> again = model.performDownload(everything, QUrl::fromLocalFile(destination));
    ASSERT_TRUE(awaitPrompt(model));
    EXPECT_EQ(model.pendingConflict()->direction, RemoteTransferService::Direction::download);
    // The true extends the answer to the rest of the run, so the conflicts inside "up" raise no
    // further prompt. The number goes before the extension: "a.txt" is kept and the new copy
    // becomes "a (2).txt".
    model.resolveConflict({Policy::keepBoth, true});
    ASSERT_TRUE(await(again));
    EXPECT_FALSE(model.pendingConflict());
    EXPECT_EQ(readAll(destination + "/a (2).txt"), "replacement");
    EXPECT_EQ(readAll(destination + "/up/x (2).txt"), "x1");
}

TEST_F(RemoteBrowserSftpTest, ClipboardPasteAndDragOut)
{
    RemoteBrowserViewModel& model = startedModel();
    // The selection names a.txt first and includes a path that is not listed. The copy follows the
    // order of the listing and leaves the unknown path out.
    model.setSelectedEntryIDs({m_root + "/a.txt", m_root + "/sub", m_root + "/not-listed"});
    model.copySelectedToClipboard();
    ASSERT_TRUE(RemotePasteboard::shared().item());
    EXPECT_EQ(RemotePasteboard::shared().item()->remotePaths,
              (QStringList{m_root + "/sub", m_root + "/a.txt"}));
    EXPECT_EQ(RemotePasteboard::shared().item()->names, (QStringList{"sub", "a.txt"}));

    // Remote to remote is refused, the tab's own copy included.
    ASSERT_TRUE(await(model.paste()));
    EXPECT_EQ(model.errorMessage(),
              L10n::text("remote.transfer.error.remote_to_remote_unsupported"));
    // The pasteboard is shared by the whole process, so it is emptied again to keep the copied
    // entries out of later tests.
    RemotePasteboard::shared().setItem(std::nullopt);

    // Both downloads of the same file run at once. Each gets a temporary folder of its own, so the
    // URLs differ while the file keeps its plain name.
    QFuture<QUrl> first = model.downloadToTemp(m_root + "/a.txt", "a.txt");
    QFuture<QUrl> second = model.downloadToTemp(m_root + "/a.txt", "a.txt");
    ASSERT_TRUE(await(first) && await(second));
    EXPECT_NE(first.result(), second.result());
    EXPECT_EQ(first.result().fileName(), "a.txt");
    EXPECT_TRUE(QFileInfo(first.result().toLocalFile())
                    .dir()
                    .dirName()
                    .startsWith("Tessaplume-RemoteDrag-"));
    EXPECT_EQ(readAll(second.result().toLocalFile()), "alpha");
}

} // namespace
