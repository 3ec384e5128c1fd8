/*
 * Drives the real main window against an SSH server the fixture starts on this machine, and checks
 * what the user would see as well as what ends up on disk. Each test puts a saved connection in a
 * tab of the left panel, waits for its browser to reach a state, then acts through menus, drops,
 * drags or dialogs. Connecting and transferring run asynchronously, so results are polled with
 * QTest::qWaitFor, which keeps the event loop turning. The server's folders lie on the local file
 * system, so tests can prepare and read the "remote" files directly by path. Some tests wrap the
 * browser's client to cut or hold an upload at a chosen moment, and the quit test runs this same
 * program again as a child process.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/UI/RenameTextField.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteActivityLog.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/CuttingRemoteFileSystem.h"
#include "Features/RemoteBrowser/HeldUploadRemoteFileSystem.h"
#include "Features/RemoteBrowser/RemoteBrowserTestSupport.h"
#include "Features/RemoteBrowser/RemoteDragTestSupport.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"
#include "Features/RemoteBrowser/Views/RemoteActivityLogView.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/KeychainError.h"
#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPromise>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carry the parent's server port and host-key fingerprint into the process that the quit test
// starts; the parent writes both and the disabled child test reads them.
const char* const kChildPortVariable = "TESSAPLUME_QUIT_CHILD_SSHD_PORT";
const char* const kChildKeyVariable = "TESSAPLUME_QUIT_CHILD_SSHD_KEY";

// Stands in for a keyring that answers at once: the future has already finished, with the password
// inside, when the browser gets it. The connection's id, passed as the argument, plays no part.
QFuture<std::optional<QString>> knownSecret(const QString&)
{
    QPromise<std::optional<QString>> promise;
    promise.start();
    promise.addResult(std::optional<QString>(SshdTestServer::password));
    promise.finish();
    return promise.future();
}

// Stands in for a keyring that cannot be read. The future finishes with an exception instead of a
// result, which differs from a finished future holding nullopt, the form for "no secret stored".
QFuture<std::optional<QString>> unreadableSecret(const QString&)
{
    QPromise<std::optional<QString>> promise;
    promise.start();
    // Wrapped in an exception_ptr, the error keeps its type KeychainError, so whoever asks the
    // future for its result has that very type thrown.
    promise.setException(std::make_exception_ptr(KeychainError::readFailed(2, "locked")));
    promise.finish();
    return promise.future();
}

// Opens a saved connection to the test server in a new tab of the window's left panel and
// starts its browser with the secret the keyring gives.
RemoteBrowserViewModel*
startRemoteTab(MainWindow& window, ModelContext& context, int port,
               const std::optional<QString>& folder = std::nullopt,
               std::function<QFuture<std::optional<QString>>(const QString&)> secret = knownSecret,
               RemoteBrowserViewModel::Dependencies dependencies = {})
{
    // The connection is saved before a tab uses it. Host, user and password match the test server,
    // while the port is a parameter because the quit test's child connects to its parent's server.
    auto saved = std::make_unique<RemoteConnection>(
        QUuid::createUuid(), "Test server", "sftp", "127.0.0.1", port, SshdTestServer::userName,
        "account", folder, std::nullopt, std::nullopt, 0, QDateTime::currentDateTimeUtc(),
        std::nullopt, std::nullopt, std::nullopt);
    // The reference is taken before the unique_ptr is moved into the context. Moving the pointer
    // leaves the object at its address, so the reference stays good for as long as the context
    // keeps the connection.
    RemoteConnection& connection = *saved;
    context.insert(std::move(saved));
    context.save();
    window.coordinator().setActivePanel(PanelID::left);
    const TabStatePtr tab = window.coordinator().newTab(std::nullopt, PanelID::left);
    // This overwrites a loadSecret the caller may have put into the dependencies; the secret
    // parameter is the one that counts. The other dependencies pass through unchanged.
    dependencies.loadSecret = std::move(secret);
    // The browser is handed to the tab and not deleted here. Callers keep only the plain pointer,
    // to watch its state and to find its view.
    auto* browser = new RemoteBrowserViewModel(connection, dependencies);
    tab->setRemoteBrowser(browser);
    // Starting comes after the browser is attached to its tab. The function returns without
    // waiting for an outcome, so a caller must poll state() before it relies on a listing.
    browser->start();
    return browser;
}

// As `startRemoteTab` with the password at hand; null unless the first listing arrived.
RemoteBrowserViewModel* openRemoteTab(MainWindow& window, ModelContext& context, int port,
                                      const std::optional<QString>& folder = std::nullopt)
{
    RemoteBrowserViewModel* browser = startRemoteTab(window, context, port, folder);
    // The wait ends early only for the ready state. A connection that fails uses up the whole 20
    // seconds and then gives null, which the callers turn into a failed assertion.
    const bool ready =
        browser
        && QTest::qWaitFor(
            [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
            20000);
    return ready ? browser : nullptr;
}

// The remote list of the window that shows `browser`, or null.
RemoteFileListView* remoteViewOf(MainWindow& window, const RemoteBrowserViewModel* browser)
{
    // Matches by the identity of the view model, not by position, since a window can hold several
    // remote lists, as when the host-key test opens a second tab.
    for (auto* candidate : window.findChildren<RemoteFileListView*>())
        if (candidate->viewModel() == browser)
            return candidate;
    return nullptr;
}

// Drops `files` on the list as another program's drag would; whether the list took the drag.
bool dropOn(RemoteFileListView& view, QMimeData& files)
{
    // A scroll area's drag events arrive at its viewport, so the events go there and not to the
    // table itself.
    QWidget* viewport = view.table()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // A target that refuses the enter event gets no drop, as in a real drag. The result therefore
    // tells whether the drag was taken, not whether the transfer that follows succeeds.
    if (!enter.isAccepted())
        return false;
    // sendEvent delivers before it returns, so the caller's QMimeData may live on the stack: it
    // outlasts both events.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return true;
}

// Gives every test a running server, the app's state and a visible main window. Setup goes in that
// order because the window is built from the state's services, and a fatal failure at any step
// keeps the test body from running.
class MainWindowSftpTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // The server fills in the reason when it cannot start, and the assertion prints it;
        // nothing else of the fixture is set up in that case.
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // The user accepted this server's key before; the host-key question has its own test.
        server.trustHostKey(*HostKeyStore::shared());
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        // The window must really be shown: tests ask whether labels, buttons and alerts are
        // visible and wait for a rename field to get the focus.
        window->show();
    }

    void TearDown() override
    {
        // Folders go by their encoded bytes, because a test may have put names in them that are
        // not UTF-8, such as the pasted caf\xE9.txt. This runs while the window and the server
        // still exist.
        for (const QString& folder : m_userFolders)
            ByteNames::removeTree(QFile::encodeName(folder));
    }

    // A fresh folder of the test user's on the server, named `prefix` and a unique tail; it goes
    // with everything in it once the test ends.
    QString makeUserFolder(const QString& prefix)
    {
        // The random tail keeps runs from meeting each other's leftovers. A prefix of tp-cut-
        // gives a folder like tp-cut-<uuid> in the user's home.
        const QString folder =
            server.userHome() + u'/' + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Made through the server as its user, so that this account owns the folder and may write
        // in it; a folder made directly by the test process would belong to whoever runs the
        // tests.
        server.createFoldersAsUser({folder}, HostKeyStore::shared());
        m_userFolders.append(folder);
        return folder;
    }

    // Declared before the window, so it is destroyed after it: the window and its remote tabs go
    // while their server is still there.
    SshdTestServer server;
    std::unique_ptr<MainWindow> window;

private:
    // Filled by makeUserFolder and emptied from disk in TearDown. A test that makes its folders
    // another way has to remove them itself.
    QStringList m_userFolders;
};

} // namespace

// Run only inside the process the quit test starts: the real main window with a remote tab on
// the server, then the real application object quits and is torn down as the app's main() does.
TEST_F(MainWindowSftpTest, DISABLED_ChildUsesARemoteTabThenQuits)
{
    // An unset variable reads as 0, so the assertion stops this test at once when it is run by
    // hand and not by the quit test.
    const int port = qEnvironmentVariableIntValue(kChildPortVariable);
    ASSERT_GT(port, 0);
    // The child's own fixture has pinned the key of its own server only. The tab goes to the
    // parent's server, whose key has to be pinned here first, or the connection would stop at the
    // host-key question.
    HostKeyStore::shared()
        ->verify("127.0.0.1", port, qEnvironmentVariable(kChildKeyVariable), "ssh-ed25519")
        .waitForFinished();
    RemoteBrowserViewModel* browser = openRemoteTab(*window, store->mainContext(), port);
    ASSERT_TRUE(browser);
    // aboutToQuit is emitted before exec() returns, so prepareForQuit runs while the window and
    // its session still exist. With the window as context object, the connection ends when the
    // window goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.get(),
                     [this] { window->prepareForQuit(); });
    // A quit() before the event loop runs would have no effect. The zero timer puts it off until
    // exec() has started, and the loop then ends by itself.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    // The session was closed before the quit went on.
    EXPECT_EQ(browser->state().kind, RemoteBrowserViewModel::State::Case::disconnected);
    // The window, then (after this test) the application object go as in the app's main().
}

// The toolbar's Back must follow the history of the remote tab: disabled in the first folder,
// enabled after one step down, and disabled again once Back has returned to the start.
TEST_F(MainWindowSftpTest, BackFollowsTheRemoteTabsOwnHistory)
{
    // Made through a client so that the test user owns them.
    const QString root = server.userHome() + QStringLiteral("/tp-back-")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The client lives in its own block, so it is disconnected and gone before the tab opens
        // its session. The parent folder has to exist before the one inside it.
        SFTPRemoteFileSystem setup("127.0.0.1", server.port(), SshdTestServer::userName,
                                   SshdTestServer::password, {}, HostKeyStore::shared());
        setup.connect().waitForFinished();
        setup.createDirectory(root).waitForFinished();
        setup.createDirectory(root + "/sub").waitForFinished();
        setup.disconnect().waitForFinished();
    }
    // The connection's saved folder makes the tab open directly in root, so the history starts
    // there and not in the home folder.
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), root);
    ASSERT_TRUE(browser);
    QAction* back = window->toolbar().backAction();
    EXPECT_FALSE(back->isEnabled());

    // The path changes only once the server has answered, hence the wait before Back is looked at.
    browser->navigate(root + "/sub");
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->currentPath() == root + "/sub"; }, 20000));
    EXPECT_TRUE(back->isEnabled());

    back->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->currentPath() == root; }, 20000));
    EXPECT_FALSE(back->isEnabled());
    QDir(root).removeRecursively();
}

// When the keyring fails, the user must be asked for the password before any attempt to log in.
// The test reads the server's own log to prove that nothing was tried, then answers the prompt and
// expects a normal listing.
TEST_F(MainWindowSftpTest, AnUnreadableStoredPasswordIsAskedForBeforeAnythingIsSent)
{
    RemoteBrowserViewModel* browser = startRemoteTab(*window, store->mainContext(), server.port(),
                                                     std::nullopt, unreadableSecret);
    ASSERT_TRUE(browser);
    RemoteFileListView* view = nullptr;
    // Waits for both the view of this browser and its prompt, since the prompt is opened later, by
    // the event loop, after the keyring's failure has come through.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* candidate : window->findChildren<RemoteFileListView*>())
                if (candidate->viewModel() == browser && candidate->passwordPrompt())
                    view = candidate;
            return view != nullptr;
        },
        20000));
    // The message has to blame the unreadable keyring. The text for a refused password would be
    // wrong, as no password has been tried yet.
    EXPECT_EQ(browser->state().message, L10n::text("remote.password.unreadable.message"));
    EXPECT_NE(browser->state().message, L10n::text("remote.error.authentication"));
    // sshd writes "Accepted password for" or "Failed password for" whenever a password login is
    // tried, so the absence of the common part shows that there was no attempt.
    EXPECT_FALSE(server.log().contains("password for")) << "a password was sent";

    // Answers the dialog as the user would. The typed characters must stay hidden, and accepting
    // must carry the same browser on to ready without a new tab.
    QInputDialog* prompt = view->passwordPrompt();
    EXPECT_EQ(prompt->textEchoMode(), QLineEdit::Password);
    prompt->setTextValue(SshdTestServer::password);
    prompt->accept();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; }, 20000))
        << browser->state().message.toStdString();
    EXPECT_FALSE(browser->isPasswordRequested());
}

// Connects twice to a server whose key is not pinned, refusing it first and accepting it the
// second time. Both the saved pin and the server's log have to agree with the answer given.
TEST_F(MainWindowSftpTest, AnUnknownServerIsTrustedOnlyAfterTheUserSawItsFingerprint)
{
    const QString fingerprint = server.hostKeyFingerprint();
    // Refusal has to come first. The log grows over both rounds, and the accepted round logs a
    // password login, after which the check that none was sent could no longer hold.
    for (const bool trust : {false, true}) {
        // The fixture's setup has pinned this key, so the pin is dropped before each round; with
        // it in place no question would be asked.
        HostKeyStore::shared()->resetTrust("127.0.0.1", server.port()).waitForFinished();
        RemoteBrowserViewModel* browser =
            startRemoteTab(*window, store->mainContext(), server.port());
        ASSERT_TRUE(browser);
        RemoteFileListView* view = nullptr;
        // The tab of the first round is still in the window during the second, so the prompt is
        // accepted only from the view that belongs to this round's browser.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (auto* candidate : window->findChildren<RemoteFileListView*>())
                    if (candidate->viewModel() == browser && candidate->hostKeyPrompt())
                        view = candidate;
                return view != nullptr;
            },
            20000));
        // The user can compare the server only by what the question shows, so it must name the
        // fingerprint and the key type, and it must come before a password goes out.
        QMessageBox* prompt = view->hostKeyPrompt();
        EXPECT_TRUE(prompt->text().contains(fingerprint)) << prompt->text().toStdString();
        EXPECT_TRUE(fingerprint.startsWith("SHA256:"));
        EXPECT_TRUE(prompt->text().contains("ssh-ed25519"));
        EXPECT_FALSE(server.log().contains("password for")) << "a password was sent";

        QAbstractButton* answer = nullptr;
        // Buttons are told apart by role, not by their translated text. With trust true the
        // accepting button matches; with trust false a button of another role does.
        for (QAbstractButton* button : prompt->buttons())
            if ((prompt->buttonRole(button) == QMessageBox::AcceptRole) == trust)
                answer = button;
        ASSERT_TRUE(answer);
        answer->click();
        // Accepting leads on to a listing, while refusing must end in the failed state and not
        // leave the tab waiting.
        const auto expected = trust ? RemoteBrowserViewModel::State::Case::ready
                                    : RemoteBrowserViewModel::State::Case::failed;
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser->state().kind == expected; }, 20000))
            << browser->state().message.toStdString();
        // The store is the lasting effect of the answer: a pin exists after acceptance and none
        // after refusal, so a refused server is asked about again next time.
        const auto pin = HostKeyStore::shared()->pinnedKey("127.0.0.1", server.port()).result();
        EXPECT_EQ(pin.has_value(), trust);
        // A refusal still leaves the fingerprint in the tab's message, so the user can look it up
        // after the dialog has closed.
        if (!trust) {
            EXPECT_FALSE(server.log().contains("password for"));
            EXPECT_TRUE(browser->state().message.contains(fingerprint));
        }
    }
}

// A server that shows a different key from the pinned one must be turned away without a password,
// with a message that tells the user which server it is, which keys differ and how to reset the
// pin.
TEST_F(MainWindowSftpTest, AChangedHostKeyNamesTheServerAndTheWayOut)
{
    const QString pinned = QStringLiteral("SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // The real key pinned by the fixture is removed first. verify then meets no pin and records
    // the fingerprint given here, which makes the server's true key the one that differs.
    HostKeyStore::shared()->resetTrust("127.0.0.1", server.port()).waitForFinished();
    HostKeyStore::shared()
        ->verify("127.0.0.1", server.port(), pinned, "ssh-ed25519")
        .waitForFinished();
    RemoteBrowserViewModel* browser = startRemoteTab(*window, store->mainContext(), server.port());
    ASSERT_TRUE(browser);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::failed; },
        20000));
    const QString message = browser->state().message;
    // The port belongs in the message because pins are kept per host and port, and it is a reset
    // for that pair that lets the user connect again.
    EXPECT_TRUE(message.contains(QStringLiteral("127.0.0.1:%1").arg(server.port())))
        << message.toStdString();
    // Both fingerprints are needed, the pinned one and the one the server sent, or the user could
    // not compare them.
    EXPECT_TRUE(message.contains(pinned) && message.contains(server.hostKeyFingerprint()));
    EXPECT_TRUE(message.contains(L10n::text("remote.host_key.reset"))) << message.toStdString();
    EXPECT_FALSE(server.log().contains("password for")) << "a password was sent";
    // The tab shows it.
    bool shown = false;
    // Searches all labels of the window for the exact message and counts only visible ones, so a
    // text set on a hidden page does not pass.
    for (auto* label : window->findChildren<QLabel*>())
        shown = shown || (label->isVisible() && label->text() == message);
    EXPECT_TRUE(shown);
}

// Renames a.txt to the name of its neighbour through the real menu and field, and expects the
// alert with the local lists' wording and both files untouched.
TEST_F(MainWindowSftpTest, ARenameOntoATakenNameIsRefusedAsALocalOneIs)
{
    const QString root = makeUserFolder(QStringLiteral("tp-taken-"));
    // The two files have different contents, so the reads at the end can tell an overwritten or
    // swapped file from an untouched one.
    TestSupport::writeFile(root + "/a.txt", "alpha");
    TestSupport::writeFile(root + "/b.txt", "bravo");
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), root);
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);

    // The user clicks a.txt, chooses Edit > Rename and types the other file's name.
    RemoteFileTableView* table = view->table();
    const RemoteEntryTableModel* rows = table->entryModel();
    QPoint row;
    // Finds the row by its path, so the test does not depend on sort order. visualRect is in
    // viewport coordinates, which is why the click below goes to the viewport.
    for (int index = 0; index < rows->rowCount(); ++index) {
        const QModelIndex name = rows->index(index, RemoteEntryTableModel::name);
        if (name.data(RemoteEntryTableModel::PathRole).toString() == root + "/a.txt")
            row = table->visualRect(name).center();
    }
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    // Also guards the search above: had no row matched, the click would have gone to the default
    // point (0, 0), and a wrong selection stops the test before anything is renamed.
    ASSERT_EQ(browser->selectedEntryIDs(), QSet<QString>{root + "/a.txt"});
    // Rename is taken from the window's menu bar, so the test covers the way the menu reaches the
    // remote list as well as the list's own rename.
    QAction* rename = TestSupport::childAction(window->menuBar(), "filelist.menu.rename");
    ASSERT_TRUE(rename);
    rename->trigger();
    // The field is opened asynchronously and gets the focus later still, so both are awaited
    // before any typing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->renameField() != nullptr; }, 10000));
    RenameTextField* field = view->renameField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10000));
    // Selects the whole name, extension included, so that the typed b.txt replaces it and is not
    // inserted into a.txt.
    field->selectAll();
    QTest::keyClicks(field, "b.txt");
    QTest::keyClick(field, Qt::Key_Return);

    // The refusal depends on the server's answer, so the alert appears some time after Return is
    // pressed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->errorAlert() && view->errorAlert()->isVisible(); }, 20000));
    EXPECT_EQ(view->errorAlert()->text(),
              L10n::format("filelist.rename.name_in_use %@", {"b.txt"}));
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/b.txt"), "bravo");
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/a.txt"), "alpha");
}

// Replaces a file whose folder refuses new entries, where a temporary file beside it cannot be
// made. The user must first be told and agree to writing in place. Giving the folder to root needs
// a test process with the right to change owners.
TEST_F(MainWindowSftpTest, AFileInAFolderThatTakesNoNewFilesIsReplacedInPlaceWhenAllowed)
{
    const QString root = server.userHome() + QStringLiteral("/tp-in-place-")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces);
    server.createFoldersAsUser({root, root + "/locked"}, HostKeyStore::shared());
    // The guard removes the folders even when an assertion returns early. TearDown knows nothing
    // of them, as they were not made with makeUserFolder.
    const auto cleanup = qScopeGuard([&] { QDir(root).removeRecursively(); });
    SFTPRemoteFileSystem setup("127.0.0.1", server.port(), SshdTestServer::userName,
                               SshdTestServer::password, {}, HostKeyStore::shared());
    setup.connect().waitForFinished();
    TestSupport::writeFile(dir->filePath("report.txt"), "the old report");
    // Uploaded through a client so that the server's account owns the file. It can then still
    // write the file's contents after the folder around it has changed hands.
    setup.uploadFile(QUrl::fromLocalFile(dir->filePath("report.txt")), root + "/locked/report.txt")
        .waitForFinished();
    setup.disconnect().waitForFinished();
    // The server's account may write the file but not make new ones beside it.
    ASSERT_EQ(::chown(QFile::encodeName(root + "/locked").constData(), 0, 0), 0);
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), root + "/locked");
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);

    // The user drops a newer report on the tab and chooses Replace.
    TestSupport::writeFile(dir->filePath("report.txt"), "the new report");
    // The dropped file is the same local path as before, now with the new text, so its name meets
    // the one already on the server.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir->filePath("report.txt"))});
    ASSERT_TRUE(dropOn(*view, files));
    // Clicks the visible button with the given text in whichever sheet is open, waiting up to 20
    // seconds for it. It uses EXPECT and returns a bool because ASSERT returns without a value and
    // cannot stand in a lambda that has one.
    const auto click = [&](const QString& text) {
        QAbstractButton* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The sheet is asked for afresh on each poll, since it may not be open yet or may
                // have been replaced by the next one.
                if (view->conflictSheet())
                    for (auto* button : view->conflictSheet()->findChildren<QAbstractButton*>())
                        if (button->text() == text && button->isVisible())
                            found = button;
                return found != nullptr;
            },
            20000))
            << text.toStdString();
        if (found)
            found->click();
        return found != nullptr;
    };
    ASSERT_TRUE(click(L10n::text("conflict.replace")));

    // The window says that the folder takes no new files and what writing in place risks.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<QMessageBox*>(view->conflictSheet()) != nullptr; }, 20000));
    // The conflict window and the in-place question come from the same accessor. Only the second
    // is a QMessageBox, so the cast tells when the first has given way to it.
    auto* question = qobject_cast<QMessageBox*>(view->conflictSheet());
    EXPECT_EQ(question->text(), L10n::format("remote.transfer.in_place.message %@ %@",
                                             {"report.txt", root + "/locked"}));
    EXPECT_EQ(question->informativeText(), L10n::text("remote.transfer.in_place.detail"));
    // Up to here the user has agreed only to replacing; writing in place waits for this second,
    // separate consent.
    ASSERT_TRUE(click(L10n::text("remote.transfer.in_place.confirm")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->transferProgress()->isActive(); }, 30000));
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/locked/report.txt"), "the new report");
    // Hidden files are listed too, so a temporary file with a leading dot would show up as a
    // second entry.
    EXPECT_EQ(QDir(root + "/locked").entryList(QDir::Files | QDir::Hidden),
              QStringList{"report.txt"});
    EXPECT_FALSE(browser->errorMessage()) << browser->errorMessage().value_or("").toStdString();
}

// Kills the server in the middle of an upload and starts it again. No partial file may appear
// under the final name, and the browser's own retries must finish the job without the user.
TEST_F(MainWindowSftpTest, AnUploadCutByAKilledServerNeverShowsUnderItsNameAndRecovers)
{
    const QString root = makeUserFolder(QStringLiteral("tp-cut-"));
    // Shared with the browser, so that the test can ask the very client in use whether it was cut,
    // and reopen it. It is set only when the browser calls makeClient.
    std::shared_ptr<CuttingRemoteFileSystem> cutting;
    RemoteBrowserViewModel::Dependencies dependencies;
    dependencies.makeClient = [&](const RemoteConnection& c, const QString& secret,
                                  RemoteServerMessageHandler onMessage) {
        // Wraps the client the browser would normally make, so the transfer itself is real. It is
        // given a size of 2 MiB, 2,097,152 bytes, and the callback that kills the server.
        cutting = std::make_shared<CuttingRemoteFileSystem>(
            RemoteBrowserViewModel::makeClient(c, secret, std::move(onMessage)), 2 * 1024 * 1024,
            [this] { server.kill(); });
        return cutting;
    };
    // The pauses add up to 300 + 600 + 1200 = 2100 ms, which leaves ample room for restarting the
    // server and sending the file within the 60-second wait below.
    dependencies.transferTimings.retryPauses[0] = std::chrono::milliseconds(300);
    dependencies.transferTimings.retryPauses[1] = std::chrono::milliseconds(600);
    dependencies.transferTimings.retryPauses[2] = std::chrono::milliseconds(1200);
    RemoteBrowserViewModel* browser = startRemoteTab(*window, store->mainContext(), server.port(),
                                                     root, knownSecret, dependencies);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
        20000));
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);

    // The user drops a large local file on the tab; the server dies while it goes up.
    QByteArray payload(24 * 1024 * 1024 + 77, Qt::Uninitialized);
    // The pattern repeats every 256 bytes but moves on by one every 4099, so a block at a wrong
    // offset tends to show: bytes 4096, 8192 and 12288 are 0, 1 and 2. At 25,165,901 bytes the
    // file is about twelve times the 2 MiB given to the wrapper.
    for (qsizetype i = 0; i < payload.size(); ++i)
        payload[i] = char((i * 7 + i / 4099) & 0xff);
    const QString local = dir->filePath("big.bin");
    TestSupport::writeFile(local, payload);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(local)});
    ASSERT_TRUE(dropOn(*view, files));
    // The check for the name only means something once the cut has happened; the server is down by
    // then, so no retry can have finished the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cutting->wasCut(); }, 30000));
    EXPECT_FALSE(QFileInfo::exists(root + "/big.bin")) << "a cut file under its name";

    QString error;
    // The server comes back first and the client is reopened after it, so that a retry has
    // something to connect to.
    ASSERT_TRUE(server.restart(&error)) << error.toStdString();
    cutting->reopen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->transferProgress()->isActive(); }, 60000));
    // Comparing every byte shows that the resumed file has no gap or repeated part at the place of
    // the cut.
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/big.bin"), payload);
    // Exactly one entry, hidden ones included, means that whatever held the partial upload is gone
    // too.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
    // The tab shows the file once it is whole.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // One copy is kept in a local variable, so that begin() and end() belong to the same
            // list.
            const auto entries = browser->entries();
            return std::any_of(entries.begin(), entries.end(),
                               [](const RemoteFileEntry& e) { return e.name == "big.bin"; });
        },
        20000));
}

// Covers a name that is free when the upload starts and taken when it ends. The upload is held at
// a gate while a second client creates the file, so the order of events does not depend on timing.
TEST_F(MainWindowSftpTest, AFileAnotherClientMadeWhileADroppedFileWentUpIsKeptBesideIt)
{
    const QString root = makeUserFolder(QStringLiteral("tp-made-meanwhile-"));
    std::shared_ptr<HeldUploadRemoteFileSystem> held;
    RemoteBrowserViewModel::Dependencies dependencies;
    // The wrapper surrounds the normal client and is kept outside the lambda, so the test can
    // place its gate on the client that this tab really uses.
    dependencies.makeClient = [&](const RemoteConnection& c, const QString& secret,
                                  RemoteServerMessageHandler onMessage) {
        held = std::make_shared<HeldUploadRemoteFileSystem>(
            RemoteBrowserViewModel::makeClient(c, secret, std::move(onMessage)));
        return held;
    };
    RemoteBrowserViewModel* browser = startRemoteTab(*window, store->mainContext(), server.port(),
                                                     root, knownSecret, dependencies);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
        20000));
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);

    // The user drops report.txt on the tab, whose folder has no file of that name yet.
    const std::shared_ptr<TestSupport::ThreadGate> gate = held->holdNextUpload();
    // The gate has been requested before the drop, so the upload started by this drop is the one
    // that stops at it.
    TestSupport::writeFile(dir->filePath("report.txt"), "mine");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dir->filePath("report.txt"))});
    ASSERT_TRUE(dropOn(*view, files));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->held(); }, 30000));
    // With the name still free there is nothing to ask, so a sheet at this point would mean that
    // the conflict came from somewhere else.
    EXPECT_FALSE(view->conflictSheet());

    // Someone else's upload of the same name lands before this one is put in place.
    TestSupport::writeFile(dir->filePath("theirs.txt"), "theirs");
    // An independent session plays the other user. The tab's own browser takes no part in this
    // upload and has to find the file by itself.
    SFTPRemoteFileSystem other("127.0.0.1", server.port(), SshdTestServer::userName,
                               SshdTestServer::password, {}, HostKeyStore::shared());
    other.connect().waitForFinished();
    other.uploadFile(QUrl::fromLocalFile(dir->filePath("theirs.txt")), root + "/report.txt")
        .waitForFinished();
    other.disconnect().waitForFinished();
    // Opened only after the other upload has finished; earlier, the held file might take the free
    // name and no conflict would arise.
    gate->open();

    // The window asks as for a name taken from the start; the user keeps both.
    QAbstractButton* keepBoth = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The button must be visible, not merely present among the sheet's children, before it
            // counts as offered to the user.
            if (view->conflictSheet())
                for (auto* button : view->conflictSheet()->findChildren<QAbstractButton*>())
                    if (button->text() == L10n::text("conflict.keep_both") && button->isVisible())
                        keepBoth = button;
            return keepBoth != nullptr;
        },
        20000));
    keepBoth->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser->transferProgress()->isActive(); }, 30000));
    EXPECT_FALSE(browser->errorMessage()) << browser->errorMessage().value_or("").toStdString();
    // The file that arrived first keeps its name and contents, and the dropped one gets a number
    // before its extension: report.txt becomes report (2).txt.
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/report.txt"), "theirs");
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(root + "/report (2).txt"), "mine");
    // The numbered name sorts first, because after "report" a space comes before a dot.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"report (2).txt", "report.txt"}));
    // The tab lists both once the upload is in place.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The names are compared in the order of the tab's entries, so the check covers their
            // sorting as well as their presence.
            QStringList names;
            for (const RemoteFileEntry& entry : browser->entries())
                names.append(entry.name);
            return names == QStringList{"report (2).txt", "report.txt"};
        },
        20000));
}

// Quitting ends a process, so it is tried in a child: this same program, limited to the disabled
// test above. A hang then costs a timeout and not the whole test run.
TEST_F(MainWindowSftpTest, QuitAfterARemoteTabEndsTheProcessAndClosesTheSession)
{
    QProcess child;
    // Starts from the full environment of this process, so that whatever the tests need to run is
    // passed on, and adds the two variables the child reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kChildPortVariable, QString::number(server.port()));
    environment.insert(kChildKeyVariable, server.hostKeyFingerprint());
    child.setProcessEnvironment(environment);
    // Both output streams are merged, so that the test framework's result and any warnings appear
    // together in the failure messages.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter alone would not run the child test, as its name starts with DISABLED_; the other
    // flag lifts that.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=MainWindowSftpTest.DISABLED_ChildUsesARemoteTabThenQuits"});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(60000);
    // A hanging child is killed and waited for, so that it does not outlive the test and its
    // output so far can still be read.
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    const QString output = QString::fromUtf8(child.readAll());
    // Checked only after the output has been read, so that the failure shows how far the child
    // got.
    ASSERT_TRUE(ended) << "the process hangs after quitting\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough, since a filter that matches no test can also end with 0.
    // This line shows that one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // The child connected to this server, so its log holds the other side of the quit: the session
    // was closed. The wait allows for the log being written late.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.log().contains("Close session"); }, 10000))
        << server.log().toStdString();
}

// Drags a remote file to a target that names the place to save it, and expects one drag to bring
// the whole file there.
TEST_F(MainWindowSftpTest, OneDragOutWritesTheRemoteFileWhereADirectSaveTargetAsked)
{
    const QString root = makeUserFolder(QStringLiteral("tp-xds-"));
    TestSupport::writeFile(root + "/report.txt", "quarterly figures");
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), root);
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);

    using namespace RemoteBrowserTestSupport;
    DirectSaveTarget target;
    // The folder has to exist beforehand, because the target only names a place for the file.
    ASSERT_TRUE(QDir().mkpath(dir->filePath("Desktop")));
    const QString destination = dir->filePath("Desktop/report.txt");
    DragRecorder recorder;
    QByteArray answer;
    // Plays the receiving program. It must set the destination before it asks for the direct-save
    // data, since that request is answered according to the destination known at that moment.
    recorder.onDrop = [&](QMimeData& data) {
        target.state->destination = QUrl::fromLocalFile(destination).toEncoded();
        answer = data.data(DirectSaveDrag::mimeType);
    };
    {
        // The returned object is kept until the drag has been recorded and goes at the end of the
        // block, before the results are checked.
        const auto button = pressAndDrag(view->table(), root + "/report.txt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.drags.isEmpty(); }, 20000));
    }
    // The source offers only the file's name, without its remote path; the target alone decides on
    // the folder.
    EXPECT_EQ(target.state->announced, QByteArray("report.txt"));
    EXPECT_EQ(answer, QByteArray(DirectSaveDrag::saved));
    // The contents are polled for separately, so the test does not demand that the file be
    // complete at the moment the target is told "saved".
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return readAll(destination) == "quarterly figures"; }, 30000));
    EXPECT_EQ(QDir(dir->filePath("Desktop")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"report.txt"})
        << "no partial file is left beside it";
}

// Sends a name that is not UTF-8 up by a drop and back down through the context menu, and checks
// at both ends that its bytes are unchanged.
TEST_F(MainWindowSftpTest, ANameThatIsNotUtf8GoesUpByADropAndComesBackThroughTheMenu)
{
    // The byte E9 would open a three-byte UTF-8 sequence, but a dot follows it, so the name cannot
    // be decoded as UTF-8.
    const QByteArray name = "caf\xE9.txt";
    // Paths are kept as QByteArray here, so that adding the raw name does not pass through a text
    // conversion that could alter it.
    const QByteArray root = (server.userHome() + QStringLiteral("/tp-names-")
                             + QUuid::createUuid().toString(QUuid::WithoutBraces))
                                .toUtf8();
    server.createFoldersAsUser({QString::fromUtf8(root)}, HostKeyStore::shared());
    const QByteArray local = dir->path().toUtf8();
    // Removal goes by bytes as well, and it also covers the two local folders, whose own names are
    // not UTF-8.
    const auto cleanup = qScopeGuard([&] {
        ByteNames::removeTree(root);
        ByteNames::removeTree(local + "/up\xE9");
        ByteNames::removeTree(local + "/down\xE9");
    });
    // The system call takes the bytes as they are. The source and the target folder carry the odd
    // byte too, so whole paths are tested and not just file names.
    ASSERT_EQ(::mkdir(local + "/up\xE9", 0700), 0);
    ASSERT_EQ(::mkdir(local + "/down\xE9", 0700), 0);
    ASSERT_TRUE(ByteNames::writeRaw(local + "/up\xE9/" + name, "menu"));
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), QString::fromUtf8(root));
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);
    // The other panel shows a local folder whose own name is not UTF-8 either.
    window->coordinator().navigate(QUrl::fromLocalFile(ByteNames::text(local + "/down\xE9")),
                                   PanelID::right);

    // A file manager drops the file, its name's bytes percent-encoded in the URL.
    QMimeData files;
    files.setUrls({FileNameBytes::externalUrl(ByteNames::text(local + "/up\xE9/" + name))});
    ASSERT_TRUE(dropOn(*view, files));
    // Looks for the file under its original bytes; an upload under a converted name would never
    // satisfy this.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ByteNames::readRaw(root + '/' + name) == "menu"; }, 30000));

    // The tab lists it by its bytes and shows it as the local lists do.
    const QString listed = ByteNames::text(root + '/' + name);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The comparison is by path in the app's text form of the bytes, the same form in
            // which the menu below is told which entry to act on.
            const auto entries = browser->entries();
            return std::any_of(entries.begin(), entries.end(),
                               [&](const RemoteFileEntry& e) { return e.path == listed; });
        },
        20000));
    QAbstractItemModel* rows = view->table()->model();
    QStringList shown;
    for (int row = 0; row < rows->rowCount(); ++row)
        shown.append(rows->index(row, 0).data().toString());
    // The list shows the single byte as the four characters \xE9, so the user can see which byte
    // it is and not a replacement sign.
    EXPECT_TRUE(shown.contains(QStringLiteral("caf\\xE9.txt"))) << shown.join(", ").toStdString();

    // Copy to the other panel, from the tab's own menu.
    std::unique_ptr<QMenu> menu = view->buildContextMenu({listed});
    QAction* copy = nullptr;
    // Found by object name, because the visible text depends on the language.
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("remote.menu.copy_to_other_panel"))
            copy = action;
    ASSERT_TRUE(copy && copy->isEnabled());
    copy->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ByteNames::readRaw(local + "/down\xE9/" + name) == "menu"; }, 30000));
    // One entry with exactly these bytes: no second copy under a converted name and no partial
    // file beside it.
    EXPECT_EQ(ByteNames::entries(local + "/down\xE9"), QList<QByteArray>{name});
}

// In a remote tab, a name from the server that is not UTF-8 (or that looks like the app's text
// of such bytes) is offered as the lists show it; what the user leaves of it keeps its bytes on
// the server, what they type is written as its UTF-8, in a rename and in a new folder's name.
// Copy Path and the tab's log show names as the lists do.
TEST_F(MainWindowSftpTest, TheRemoteRenameFieldKeepsWhatTheUserLeftAndWritesWhatWasTyped)
{
    // The folder's own name is plain UTF-8, so only the names inside it are under test.
    const QByteArray root = (server.userHome() + QStringLiteral("/tp-rename-names-")
                             + QUuid::createUuid().toString(QUuid::WithoutBraces))
                                .toUtf8();
    server.createFoldersAsUser({QString::fromUtf8(root)}, HostKeyStore::shared());
    const auto cleanup = qScopeGuard([&] { ByteNames::removeTree(root); });
    // The cases are one stray byte, a name with a run of them, valid UTF-8 for U+EF80 and U+EFFF
    // (EE BE 80 and EE BF BF), and plain text that spells out an escape. The first and last differ
    // on disk although both read as caf\xE9.txt.
    const QList<QByteArray> names = {"caf\xE9.txt", "\x80\xFF\xFE.bin", "\xEE\xBE\x80-\xEE\xBF\xBF",
                                     "caf\\xE9.txt"};
    // Each file contains its own original name, so after a rename its contents tell which file it
    // was.
    for (const QByteArray& name : names)
        ASSERT_TRUE(ByteNames::writeRaw(root + '/' + name, name));
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), QString::fromUtf8(root));
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);
    // Tells whether the tab's present listing has the entry, compared by path and not by displayed
    // name, because names that look alike must not be confused.
    const auto listed = [&](const QByteArray& name) {
        const QString path = ByteNames::text(root + '/' + name);
        const auto entries = browser->entries();
        return std::any_of(entries.begin(), entries.end(),
                           [&](const RemoteFileEntry& e) { return e.path == path; });
    };
    // The field of Rename in the Edit menu, for the selected row, once it has the focus.
    const auto renameField = [&]() -> RenameTextField* {
        QAction* rename = TestSupport::childAction(window->menuBar(), "filelist.menu.rename");
        EXPECT_TRUE(rename);
        // Returns null after a recorded failure, which the callers turn into an assertion; a
        // lambda with a return value cannot use ASSERT itself.
        if (!rename)
            return nullptr;
        rename->trigger();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->renameField() && view->renameField()->hasFocus(); }, 10000));
        return view->renameField();
    };
    // Looks for the text anywhere in a message, so a caller may pass a whole line or just a name.
    const auto logShows = [&](const QString& text) {
        for (const RemoteActivityLog::Entry& entry : browser->activityLog()->entries())
            if (entry.message.contains(text))
                return true;
        return false;
    };

    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toHex().toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed(name); }, 20000));
        const QString shown = FileNameBytes::displayed(ByteNames::text(name));
        // Selects by path, which is unambiguous even for two names that look the same to the user.
        browser->setSelectedEntryIDs({ByteNames::text(root + '/' + name)});
        RenameTextField* field = renameField();
        ASSERT_TRUE(field);
        // The field must offer the name as the lists show it, with the escape spelled out for a
        // byte that is not UTF-8.
        EXPECT_EQ(field->text(), shown);
        // Home drops the selection and goes to the front, so x is inserted before the name and the
        // rest stays as the user left it. Typing over a selection would test something else.
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, QStringLiteral("x"));
        QTest::keyClick(field, Qt::Key_Return);
        // The new name must be x followed by the original bytes. For caf\xE9.txt that is xcaf and
        // still one byte E9, not the four characters shown in the field.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ByteNames::readRaw(root + "/x" + name) == name; }, 20000))
            << ByteNames::entries(root).size();
        EXPECT_FALSE(ByteNames::existsRaw(root + '/' + name));
        // The next rename and the menus below work on the listing, so it has to contain the new
        // name before the loop goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed("x" + name); }, 20000));
        // The log shows both names in their displayed form, even though the server was sent the
        // bytes.
        EXPECT_TRUE(logShows(L10n::format("remote.activity.rename %@ %@", {shown, "x" + shown})));
    }

    // Copy Path, from the row's menu.
    const QString moved = ByteNames::text(root + "/xcaf\xE9.txt");
    std::unique_ptr<QMenu> menu = view->buildContextMenu({moved});
    QAction* copyPath = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("remote.menu.copy_path"))
            copyPath = action;
    ASSERT_TRUE(copyPath && copyPath->isEnabled());
    copyPath->trigger();
    // The clipboard gets readable text: the byte E9 at the end of the path appears as a backslash
    // and xE9, as in the list.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), FileNameBytes::displayed(moved));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("/xcaf\\xE9.txt")));

    // New Folder from the File menu, named afresh in its field: code points of U+EF80..U+EFFF
    // from the input method and the text of an escape are typed text.
    QAction* newFolder = TestSupport::childAction(window->menuBar(), "menu.new_folder");
    ASSERT_TRUE(newFolder);
    newFolder->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->renameField() && view->renameField()->hasFocus(); }, 20000));
    RenameTextField* field = view->renameField();
    // Replaces the whole suggested name, so the folder's name consists of typed text alone.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("new "));
    // QTest's key clicks pass through Latin-1 and cannot carry U+EF80, so it is committed the way
    // an input method would do it.
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("\xEE\xBE\x80"));
    QApplication::sendEvent(field, &composed);
    // These are five typed characters, a space, a backslash, x, E and 9; they must stay text and
    // not turn into the byte E9.
    QTest::keyClicks(field, QStringLiteral(" \\xE9"));
    QTest::keyClick(field, Qt::Key_Return);
    // The expected name has 4 + 3 + 1 + 4 = 12 bytes. Reading the typed escape as a byte would
    // give 9, and taking U+EF80 for the app's form of a raw byte would shorten it further.
    const QByteArray typed = "new \xEE\xBE\x80 \\xE9";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Asks the file system by raw bytes and requires a directory, so neither a converted
            // name nor a plain file passes.
            struct stat info {};
            return ::stat(root + '/' + typed, &info) == 0 && S_ISDIR(info.st_mode);
        },
        20000))
        << ByteNames::entries(root).size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(typed); }, 20000));
    EXPECT_TRUE(logShows(FileNameBytes::displayed(ByteNames::text(typed))));

    // Open from the File menu goes into the folder by its bytes.
    const QString made = ByteNames::text(root + '/' + typed);
    // Selects the folder by its path; the menu's Open follows the selection and may become enabled
    // a little later, hence the wait below.
    browser->setSelectedEntryIDs({made});
    QAction* open = TestSupport::childAction(window->menuBar(), "filelist.menu.open");
    ASSERT_TRUE(open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 10000));
    open->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Both conditions are needed: the path shows where the tab went, and ready shows that
            // the folder was listed. An empty list before that would prove nothing.
            return browser->currentPath() == made
                   && browser->state().kind == RemoteBrowserViewModel::State::Case::ready;
        },
        20000))
        << browser->currentPath().toStdString();
    EXPECT_TRUE(browser->entries().isEmpty());
}

// A folder of many small files pasted into the remote tab through the Edit menu, without the
// engine's pauses: every file arrives under its own name, nothing of the batch stays noted or
// beside them, and the tab's activity pane keeps up with its log as the oldest lines go.
TEST_F(MainWindowSftpTest, ManySmallFilesPastedIntoTheRemoteTabArriveAndThePaneFollowsTheLog)
{
    const QString root = makeUserFolder(QStringLiteral("tp-small-files-"));
    RemoteBrowserViewModel::Dependencies dependencies;
    // Without these pauses, 150 files follow each other as fast as the server takes them, which
    // puts the most strain on the order of files and log lines.
    dependencies.transferTimings.afterFile = std::chrono::milliseconds(0);
    dependencies.transferTimings.everyHundredFiles = std::chrono::milliseconds(0);
    RemoteBrowserViewModel* browser = startRemoteTab(*window, store->mainContext(), server.port(),
                                                     root, knownSecret, dependencies);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
        20000));
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);
    // Nothing here creates the folder first; it comes into being with the first file written into
    // it.
    const QString folder = dir->filePath("small");
    QStringList names;
    for (int i = 0; i < 150; ++i) {
        // Padding to three digits gives s007.txt for 7 and s149.txt for 149, so sorting by name
        // equals counting order and the list can be compared directly.
        names.append(QStringLiteral("s%1.txt").arg(i, 3, 10, QLatin1Char('0')));
        TestSupport::writeFile(folder + u'/' + names.last(), QByteArray::number(i));
    }
    // The focus goes to the remote list first, so that the window's Paste is aimed at this tab and
    // not at a local list.
    view->table()->setFocus();
    // The clipboard takes ownership of the data, so it is created with new and not deleted here.
    auto* copied = new QMimeData;
    copied->setUrls({QUrl::fromLocalFile(folder)});
    QGuiApplication::clipboard()->setMimeData(copied);
    QAction* paste = TestSupport::childAction(window->menuBar(), "filelist.menu.paste");
    ASSERT_TRUE(paste);
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, 10000));
    paste->trigger();
    const QString arrived = root + "/small";
    const QString done = L10n::format("remote.activity.batch.done %lld", {"150"});
    RemoteActivityLog& log = *browser->activityLog();
    // Inactive progress alone would also be true before the paste has begun. The log line for 150
    // files proves that the batch ran to its end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !browser->transferProgress()->isActive() && !log.entries().isEmpty()
                   && std::any_of(log.entries().begin(), log.entries().end(),
                                  [&](const auto& entry) { return entry.message == done; });
        },
        60000));

    // Compares every name, hidden ones included, so a lost, doubled or temporary file fails the
    // test.
    EXPECT_EQ(QDir(arrived).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    EXPECT_EQ(RemoteBrowserTestSupport::readAll(arrived + "/s149.txt"), "149");
    const QString journalKey = RemoteBrowserViewModel::uploadJournalKey(browser->connection());
    // No upload to this server may remain noted once the batch is done. Entries for other servers
    // are passed over, and without a JSON array in the file the loop has nothing to check.
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(RemoteBrowserTestSupport::readAll(AppFolders::applicationSupport()
                                                                   + "/remote-uploads.json"))
             .array())
        EXPECT_NE(entry["server"].toString(), journalKey) << entry["path"].toString().toStdString();
    const QListWidget* pane = view->activityLogView()->list();
    ASSERT_EQ(pane->count(), log.entries().size());
    // A full log shows that the batch wrote enough lines to reach the limit; below it, the removal
    // of the oldest lines would not have been tested.
    EXPECT_EQ(pane->count(), RemoteActivityLog::maxEntries);
    // Compares ids row by row, since equal counts could hide a pane that removed the wrong line or
    // fell out of order.
    for (int row = 0; row < pane->count(); ++row)
        EXPECT_EQ(pane->item(row)->data(Qt::UserRole).toUuid(), log.entries()[row].id) << row;
}

// Pastes files copied by another program, given as a raw list of URIs, and expects each name to
// reach the server with the same bytes.
TEST_F(MainWindowSftpTest, AnotherProgramsCopyPastesIntoTheRemoteTabByItsBytes)
{
    const QString root = makeUserFolder(QStringLiteral("tp-paste-names-"));
    RemoteBrowserViewModel* browser =
        openRemoteTab(*window, store->mainContext(), server.port(), root);
    ASSERT_TRUE(browser);
    RemoteFileListView* view = remoteViewOf(*window, browser);
    ASSERT_TRUE(view);
    view->table()->setFocus();
    // A valid name spelling U+EF80, and one whose byte is not UTF-8.
    for (const QByteArray& name : {QByteArray("\xEE\xBE\x80-up.txt"), QByteArray("caf\xE9.txt")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        const QByteArray local = QFile::encodeName(dir->path()) + '/' + name;
        // The file contains its own name, so the check at the end proves both the name and the
        // contents with one comparison.
        ASSERT_TRUE(ByteNames::writeRaw(local, name));
        // Another program's copy: the file's bytes percent-encoded.
        const QByteArray uri = "file://" + local.toPercentEncoding("/");
        // Slashes are kept from the encoding so that the path stays a path; the two names become
        // %EE%BE%80-up.txt and caf%E9.txt. Set as raw text/uri-list data, they do not pass through
        // QUrl on this side.
        auto* other = new QMimeData;
        other->setData(QStringLiteral("text/uri-list"), uri + "\r\n");
        QGuiApplication::clipboard()->setMimeData(other);
        QAction* paste = TestSupport::childAction(window->menuBar(), "filelist.menu.paste");
        ASSERT_TRUE(paste);
        ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, 10000));
        paste->trigger();
        // The contents count as well as the name, so a file that exists but is still empty keeps
        // the wait going.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(QFile::encodeName(root) + '/' + name) == name; },
            30000));
        // The file may be readable before the transfer is over. The next round replaces the
        // clipboard and pastes again, so this one has to finish first.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !browser->transferProgress()->isActive(); }, 30000));
    }
}
