/*
 * Drives the real main window with remote tabs, from mouse, menu and drag input down to what the
 * server, the disk and the activity log hold afterwards. One fixture injects a client, in memory
 * or S3, into a new left tab; the other restores a saved SFTP tab against a test server and a
 * locked keyring. Drag tests hold the downloads back before the drag starts and release them
 * later, so that waiting shows up as a timer that ran too early. Work that finishes later is
 * awaited by turning the event loop until its result shows.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/Compare/ViewModels/CompareViewModel.h"
#include "Features/Compare/Views/CompareView.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/RemoteBrowser/InMemoryRemoteFileSystem.h"
#include "Features/RemoteBrowser/RemoteBrowserTestSupport.h"
#include "Features/RemoteBrowser/RemoteDragTestSupport.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"
#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/KeychainHelper.h"
#include "Infrastructure/RemoteFileSystem/S3TestClient.h"
#include "Infrastructure/RemoteFileSystem/S3rverProcess.h"
#include "Infrastructure/RemoteFileSystem/SecretServiceTestSession.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/SshdTestServer.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace RemoteBrowserTestSupport;

namespace {

// The real main window with a remote tab in its left panel on a server held in memory.
class MainWindowRemoteTabTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function ends only that function, so the macro is needed
        // to stop here before the members that openAppState sets are dereferenced.
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        // GoogleTest builds a new fixture for each test, so entries, held downloads and refusals
        // set on this server do not carry over.
        server = std::make_shared<InMemoryRemoteFileSystem>();
    }

    // Opens a saved connection on `server` in a new tab of the left panel and waits until its
    // first listing shows; null when it does not.
    // On `client` instead, when one is given.
    RemoteFileListView* openRemoteTab(const QString& protocol = QStringLiteral("sftp"),
                                      std::shared_ptr<RemoteFileSystem> client = {})
    {
        // The client factory below ignores the connection it is handed, so this host, port and
        // user reach no network. The protocol and the root path are still part of the record the
        // tab is built on.
        auto* connection = store->mainContext().insert(
            makeConnection(protocol, "example.invalid", 22, "me", QStringLiteral("/")));
        store->mainContext().save();
        window->coordinator().setActivePanel(PanelID::left);
        const TabStatePtr tab = window->coordinator().newTab(std::nullopt, PanelID::left);
        // The factory captures the chosen client by value, so the shared pointer keeps that client
        // alive for as long as the factory exists. Without a `client` argument the fixture's
        // in-memory server is used.
        auto* browser = new RemoteBrowserViewModel(
            *connection, testDependencies("pw", dir->filePath("drag-out"),
                                          [remote = client ? client : server](
                                              const RemoteConnection&, const QString&,
                                              RemoteServerMessageHandler) { return remote; }));
        tab->setRemoteBrowser(browser);
        RemoteFileListView* view = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                // The window can hold several remote lists, as when the S3 test opens a second
                // tab, so the view is matched by its view model and not taken as the first one
                // found.
                for (auto* candidate : window->findChildren<RemoteFileListView*>())
                    if (candidate->viewModel() == browser && candidate->isVisible())
                        view = candidate;
                // A visible view is not enough: its listing may still be on the way, and callers
                // look up rows as soon as this returns.
                return view && browser->state().kind == RemoteBrowserViewModel::State::Case::ready;
            },
            20'000);
        // `view` may be set although the listing never became ready, so the result of the wait
        // decides and not the pointer.
        return shown ? view : nullptr;
    }

    QAction* menuAction(const QString& name) const
    {
        return TestSupport::childAction(window->menuBar(), name);
    }

    // Finds the row by its full path and returns its centre in viewport coordinates, which is why
    // callers send their clicks to the table's viewport. A missing row records a failure without
    // stopping the test and gives the point (0, 0).
    static QPoint rowCenter(RemoteFileTableView* table, const QString& path)
    {
        const RemoteEntryTableModel* model = table->entryModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, RemoteEntryTableModel::name);
            if (index.data(RemoteEntryTableModel::PathRole).toString() == path)
                return table->visualRect(index).center();
        }
        ADD_FAILURE() << "no row for " << path.toStdString();
        return {};
    }

    // Clicks the row of `path`, asks Edit > Move to Trash and confirms the alert.
    void deleteRow(RemoteFileListView* view, const QString& path)
    {
        // Move to Trash works on the selection, so the click has to leave exactly this path
        // selected. The assert that follows stops the helper before anything else could be
        // deleted. Callers wrap the helper in ASSERT_NO_FATAL_FAILURE, since its asserts end only
        // the helper.
        QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          rowCenter(view->table(), path));
        ASSERT_EQ(view->viewModel()->selectedEntryIDs(), QSet<QString>{path});
        QAction* remove = menuAction("filelist.menu.move_to_trash");
        ASSERT_TRUE(remove);
        remove->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->deleteAlert() != nullptr; }, 10'000));
        QPushButton* confirm = nullptr;
        // The confirming button is picked by its localized text, because the alert may hold other
        // buttons too.
        for (QPushButton* button : view->deleteAlert()->findChildren<QPushButton*>())
            if (button->text() == L10n::text("remote.delete.confirm"))
                confirm = button;
        ASSERT_TRUE(confirm);
        confirm->click();
    }

    // True while at least one progress bar below the view is visible. A bar that exists but is
    // hidden, itself or through a parent, does not count.
    bool transferShown(RemoteFileListView* view) const
    {
        for (const QProgressBar* bar : view->findChildren<QProgressBar*>())
            if (bar->isVisible())
                return true;
        return false;
    }

    std::unique_ptr<MainWindow> window;
    std::shared_ptr<InMemoryRemoteFileSystem> server;
};

// The app started on a saved session whose left panel shows an SFTP tab, with the connection's
// password in a keyring that is locked: reading it makes the keyring ask for its own password,
// which no one answers here, as when the user dismisses the unlock prompt.
class MainWindowRestoredSftpTabTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // The keyring and the SSH server have to run before the connection is written, since the
        // record needs the server's port and the password needs a keyring to go into.
        QString error;
        ASSERT_TRUE(keyring.start(&error)) << error.toStdString();
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        // With the host key already trusted, the password is the one thing left between this tab
        // and a connection.
        server.trustHostKey(*HostKeyStore::shared());
        ASSERT_NO_FATAL_FAILURE(openAppState());
        connection = store->mainContext().insert(makeConnection(
            "sftp", "127.0.0.1", server.port(), SshdTestServer::userName, std::nullopt));
        store->mainContext().save();
        // The save runs asynchronously while the wait turns the event loop. Locking the keyring
        // before it has finished could leave it without the password, and the tests would then
        // meet a missing password and not a withheld one.
        QFuture<void> saved =
            KeychainHelper::save(SshdTestServer::password, connection->passwordAccount());
        ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }, 15'000));
        ASSERT_TRUE(keyring.lock(&error)) << error.toStdString();

        WorkspaceSnapshot session = workspaces->defaultWorkspace();
        // The session has a single pane with the left panel active and one tab in it. The
        // connection's id at the end of the record is what makes that tab a remote one; the home
        // folder is its local location.
        session.paneModeRaw = QStringLiteral("single");
        session.activePanelRaw = QStringLiteral("left");
        session.panels = {{QStringLiteral("left"),
                           {TabRecord{QDir::homePath(), std::nullopt, QStringLiteral("list"), 0,
                                      true, 0, connection->id()}}}};
        // The window is left to the tests, because it reads the active workspace when it is built
        // and this session has to be in place by then.
        workspaces->updateActive(session);
    }

    // Returns the first visible button with exactly this text, or null, which the callers assert
    // on.
    QPushButton* button(QWidget* in, const QString& text) const
    {
        for (QPushButton* candidate : in->findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window goes first, then the SSH server, then
    // the keyring: the app's window is gone before the services it talks to.
    SecretServiceTestSession keyring;
    SshdTestServer server;
    // Points at the record inserted into the store's context; the fixture does not delete it.
    RemoteConnection* connection = nullptr;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// The clicked row is already selected together with its neighbours, which is the case where a
// click could be taken for the start of a drag and leave the whole selection standing.
TEST_F(MainWindowRemoteTabTest, APlainClickOnARowOfTheSelectionSelectsOnlyThatRow)
{
    for (const char* name : {"/a.txt", "/b.txt", "/c.txt"})
        server->addFile(name, "x");
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    RemoteFileTableView* table = view->table();
    QWidget* rows = table->viewport();
    // The plain click sets the anchor at a.txt and the Shift click extends to c.txt, so b.txt is
    // taken in between and three rows are selected.
    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCenter(table, "/a.txt"));
    QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, rowCenter(table, "/c.txt"));
    ASSERT_EQ(view->viewModel()->selectedEntryIDs().size(), 3);

    QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rowCenter(table, "/b.txt"));
    EXPECT_EQ(view->viewModel()->selectedEntryIDs(), QSet<QString>{"/b.txt"});

    // Edit > Move to Trash then asks about that row alone.
    QAction* remove = menuAction("filelist.menu.move_to_trash");
    ASSERT_TRUE(remove);
    remove->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->deleteAlert() != nullptr; }, 10'000));
    // The request is read before anything is confirmed: one pending entry means the two rows
    // dropped from the selection are not part of it.
    ASSERT_TRUE(view->viewModel()->pendingDelete());
    EXPECT_EQ(view->viewModel()->pendingDelete()->size(), 1);
}

// A remote tab names the window after its connection, as its chip does, and the local folder it
// keeps hidden behind its listing is no folder of Compare's pair.
TEST_F(MainWindowRemoteTabTest, TheWindowAndCompareGoByTheRemoteTabNotTheFolderBehindIt)
{
    const QUrl behind = QUrl::fromLocalFile(dir->filePath("behind"));
    const QUrl beside = QUrl::fromLocalFile(dir->filePath("beside"));
    for (const QUrl& folder : {behind, beside})
        TestSupport::writeFile(folder.toLocalFile() + "/a.txt", "a");
    // Both panes are needed, so that Compare has a left and a right side to draw its pair from.
    window->setPaneMode(PaneStartupMode::dual);
    window->coordinator().navigate(beside, PanelID::right);
    // This comes before the remote tab opens, because a new tab made without a location takes over
    // the panel's folder. The assert on shownURL confirms that; otherwise the checks on Compare
    // would pass without testing anything.
    window->coordinator().navigate(behind, PanelID::left);
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    const TabStatePtr tab = window->coordinator().activeTab(PanelID::left);
    ASSERT_EQ(tab->shownURL(), behind);
    // The title may be updated after the tab is already shown, so it is awaited and not read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == tab->displayName(); }))
        << window->windowTitle().toStdString();
    // Keeps the check above from passing on a display name that is itself the local folder's name.
    EXPECT_NE(window->windowTitle(), QStringLiteral("behind"));

    QAction* compare = menuAction("menu.compare");
    ASSERT_TRUE(compare);
    compare->trigger();
    CompareView* shown = CompareWindowController::shared().window();
    ASSERT_TRUE(shown);
    // The controller is shared by the whole process, so its window is closed on the way out even
    // when a later check fails. The guard follows the assert because it uses the pointer.
    const auto close = qScopeGuard([&] { shown->close(); });
    // An empty side passes as well: the rule is only that neither side is the folder behind the
    // remote tab.
    EXPECT_NE(shown->viewModel().firstURL(), std::optional(behind));
    EXPECT_NE(shown->viewModel().secondURL(), std::optional(behind));
}

// Uses one hidden file, one hidden folder and one plain file, so the filter has to cover both
// kinds of entry. The rename then runs on the row that is left.
TEST_F(MainWindowRemoteTabTest, HiddenEntriesFollowViewHiddenFilesAndRenameHappensInPlace)
{
    server->addFile("/.profile", "p");
    server->addFolder("/.cache");
    server->addFile("/a.txt", "a");
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    RemoteFileTableView* table = view->table();
    // Reads the names from the model's rows, top to bottom, so it sees the filtered listing and
    // not the server's full one.
    const auto shownNames = [&] {
        QStringList names;
        for (int row = 0; row < table->entryModel()->rowCount(); ++row)
            names.append(
                table->entryModel()->index(row, RemoteEntryTableModel::name).data().toString());
        return names;
    };
    EXPECT_EQ(shownNames(), QStringList{"a.txt"});

    // View > Hidden Files shows them, and hides them again.
    QAction* hidden = menuAction("menu.toggle_hidden");
    ASSERT_TRUE(hidden);
    hidden->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames().size() == 3; }, 10'000));
    // The hidden file is selected on purpose. Once it is hidden again the selection must become
    // empty, or a command such as Move to Trash would act on a row the user cannot see.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCenter(table, "/.profile"));
    hidden->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownNames() == QStringList{"a.txt"}; }, 10'000));
    EXPECT_TRUE(view->viewModel()->selectedEntryIDs().isEmpty()) << "a hidden row stays selected";

    // Edit > Rename edits the name in its row, as the local list does; no dialog opens.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      rowCenter(table, "/a.txt"));
    QAction* rename = menuAction("filelist.menu.rename");
    ASSERT_TRUE(rename);
    rename->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->renameField() != nullptr; }, 10'000));
    RenameTextField* field = view->renameField();
    // A parent chain that leads to the viewport shows that the field sits among the rows, and the
    // check after it that the window has no dialog below it.
    EXPECT_TRUE(table->viewport()->isAncestorOf(field));
    EXPECT_TRUE(window->findChildren<QDialog*>().isEmpty());
    // The field takes the keyboard as it shows, with the name before its extension selected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 10'000));
    EXPECT_EQ(field->selectedText(), "a");
    // Typing replaces only the selected part. With just "a" selected, "b.txt" would turn a.txt
    // into b.txt.txt, so the whole name is selected first.
    field->selectAll();
    QTest::keyClicks(field, "b.txt");
    QTest::keyClick(field, Qt::Key_Return);
    // The server is checked before the list, because the rename has to happen there; the rows are
    // awaited separately, as the listing may be refreshed later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->hasFile("/b.txt"); }, 10'000));
    EXPECT_FALSE(server->hasFile("/a.txt"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames() == QStringList{"b.txt"}; }, 10'000));
}

// Follows one file through two drags: in the first the copy is not local yet and the drop gets
// nothing, in the second the finished copy is handed over.
TEST_F(MainWindowRemoteTabTest, DraggingAFileOutNeverWaitsForItsDownload)
{
    server->addFile("/a.txt", "alpha");
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    // Held before the drag begins, so the download has no chance to finish ahead of the first
    // request.
    server->holdDownloads();
    // Runs on an early return too, so a failed assert does not leave a download held. On the
    // normal path the downloads are released a second time here.
    const auto release = qScopeGuard([&] { server->releaseDownloads(); });
    const std::unique_ptr<RemoteDragMimeData> drag = view->beginDrag("/a.txt");
    ASSERT_TRUE(drag);
    // The format is on offer from the start, even though asking for its data still gives nothing.
    ASSERT_TRUE(drag->hasFormat("text/uri-list"));

    // Another program's drop asks for the file while its download is held back: the answer
    // comes at once, empty, and only then does the main thread serve its timers.
    bool answered = false;
    // A zero timer fires only when the event loop turns. If data() ran a loop of its own to wait
    // for the file, the timer would fire while `answered` is still false and set this flag.
    bool timerRanDuringTheAsk = false;
    bool timerRan = false;
    QTimer::singleShot(0, [&] {
        timerRanDuringTheAsk = !answered;
        timerRan = true;
        if (!answered)
            server->releaseDownloads(); // or the ask would wait for ever
    });
    const QByteArray first = drag->data("text/uri-list");
    answered = true;
    EXPECT_TRUE(first.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 10'000));
    EXPECT_FALSE(timerRanDuringTheAsk) << "the drop request waited on the download";
    EXPECT_TRUE(drag->data("text/uri-list").isEmpty()) << "offered before it is local";

    // Once the download lands, the log says so and the next drag offers the local copy at once.
    server->releaseDownloads();
    // The log line is the signal that the copy is complete; a drag begun earlier could still find
    // nothing to offer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return messages(*view->viewModel()->activityLog())
                .contains(L10n::format("remote.activity.drag_out.ready %@", {"a.txt"}));
        },
        10'000));
    // The session object is shared by the process, so the first drag is cleared before the second
    // one begins. The same call at the end leaves no active drag behind for other tests.
    RemoteDragSession::shared().setActive(std::nullopt);
    const std::unique_ptr<RemoteDragMimeData> again = view->beginDrag("/a.txt");
    ASSERT_TRUE(again);
    const QList<QUrl> urls = again->urls();
    ASSERT_EQ(urls.size(), 1);
    QFile local(urls.first().toLocalFile());
    ASSERT_TRUE(local.open(QIODevice::ReadOnly));
    EXPECT_EQ(local.readAll(), "alpha");
    RemoteDragSession::shared().setActive(std::nullopt);
}

// Covers the whole path of a withheld password: no request at start, a prompt after Connect, the
// reason shown after declining, and a connection once the password is typed after Retry.
TEST_F(MainWindowRestoredSftpTabTest, WaitsToBeOpenedThenAsksForThePasswordTheKeyringWithheld)
{
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    window->show();
    RemoteFileListView* view = nullptr;
    // Here the window creates the view model itself, so there is none to match against and the
    // visible remote list is taken; the saved session holds a single tab.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* candidate : window->findChildren<RemoteFileListView*>())
                if (candidate->isVisible())
                    view = candidate;
            return view != nullptr;
        },
        20'000));
    RemoteBrowserViewModel* browser = view->viewModel();

    // Shown at start, the restored tab has asked neither the keyring nor the server.
    EXPECT_EQ(browser->state().kind, RemoteBrowserViewModel::State::Case::disconnected);
    // An empty activity log backs up the disconnected state: no attempt was made and then given
    // up.
    EXPECT_TRUE(messages(*browser->activityLog()).isEmpty());
    ASSERT_TRUE(view->connectButton() && view->connectButton()->isVisible());

    // Opened, it says the stored password could not be read and asks for it; nothing was sent.
    view->connectButton()->click();
    // The prompt appears only after the read from the locked keyring has failed, hence the longer
    // limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->passwordPrompt() != nullptr; }, 20'000));
    EXPECT_EQ(browser->state().message, L10n::text("remote.password.unreadable.message"));
    // OpenSSH logs both accepted and failed logins with the words "password for", so a rejected
    // attempt would be noticed as well.
    EXPECT_FALSE(server.log().contains("password for")) << "a password was sent";

    // Declined, the tab shows why; Retry asks again, and the typed password connects.
    view->passwordPrompt()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->passwordPrompt() == nullptr; }, 10'000));
    EXPECT_EQ(view->failureLabel()->text(), L10n::text("remote.password.unreadable.message"));
    QPushButton* retry = button(view, L10n::text("remote.browser.retry"));
    ASSERT_TRUE(retry);
    retry->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->passwordPrompt() != nullptr; }, 20'000));
    // Stands for typing the password and pressing OK in the dialog.
    view->passwordPrompt()->setTextValue(SshdTestServer::password);
    view->passwordPrompt()->accept();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
        20'000))
        << browser->state().message.toStdString();
}

// The keyring may have been unlocked since the prompt was declined: Retry asks it again, and only
// then the user.
TEST_F(MainWindowRestoredSftpTabTest, RetryAsksTheKeyringAgainBeforeThePassword)
{
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    window->show();
    RemoteFileListView* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* candidate : window->findChildren<RemoteFileListView*>())
                if (candidate->isVisible())
                    view = candidate;
            // Waits for the Connect button as well as the list, since the next step clicks it.
            return view && view->connectButton() && view->connectButton()->isVisible();
        },
        20'000));
    RemoteBrowserViewModel* browser = view->viewModel();
    view->connectButton()->click();
    // This first prompt proves that the keyring was still locked when it was asked; without it the
    // later success would not show that Retry asked a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->passwordPrompt() != nullptr; }, 20'000));
    view->passwordPrompt()->reject();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->passwordPrompt() == nullptr; }, 10'000));

    QString error;
    // Unlocked after the prompt was declined and before Retry, so the stored password becomes
    // readable between the two attempts.
    ASSERT_TRUE(keyring.unlock(&error)) << error.toStdString();
    QPushButton* retry = button(view, L10n::text("remote.browser.retry"));
    ASSERT_TRUE(retry);
    retry->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return browser->state().kind == RemoteBrowserViewModel::State::Case::ready; },
        20'000))
        << browser->state().message.toStdString();
    // Being ready with no prompt open means the password came from the keyring, as nobody typed
    // one in this test.
    EXPECT_EQ(view->passwordPrompt(), nullptr);
}

// In a direct save the source announces a file name, the target replies with a destination, and
// the source writes the file there itself. The test plays the target twice, first with a local
// destination and then with one on another host.
TEST_F(MainWindowRemoteTabTest, ADirectSaveDropIsAnsweredAtOnceAndTheFileLandsWhereTheTargetAsked)
{
    server->addFile("/a.txt", "alpha");
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    DirectSaveTarget target;
    ASSERT_TRUE(QDir().mkpath(dir->filePath("Dropped")));
    const QString destination = dir->filePath("Dropped/a.txt");
    server->holdDownloads();
    const auto release = qScopeGuard([&] { server->releaseDownloads(); });

    // The target asks for the answer right after the drop, while the download is held back: it
    // comes at once, before the main thread serves its timers.
    DragRecorder recorder;
    QByteArray answer;
    bool answered = false;
    bool timerRanDuringTheAsk = false;
    // Runs during the drop, in the order a target works: read the announced name, set the
    // destination, then ask for the data. The destination has to be set before the request, since
    // the answer depends on it.
    recorder.onDrop = [&](QMimeData& data) {
        EXPECT_EQ(target.state->announced, QByteArray("a.txt"));
        target.state->destination = QUrl::fromLocalFile(destination).toEncoded();
        QTimer::singleShot(0, [&] {
            // The timer must find `answered` already true. If it runs earlier, the request was
            // turning the event loop while it waited, and releasing the downloads lets the test
            // end with a failure and not hang.
            timerRanDuringTheAsk = !answered;
            if (!answered)
                server->releaseDownloads(); // or the ask would wait for ever
        });
        answer = data.data(DirectSaveDrag::mimeType);
        answered = true;
        EXPECT_EQ(data.data(DirectSaveDrag::mimeType), answer) << "asked twice, one save";
    };
    {
        // The returned object keeps the mouse button pressed until the block ends, so the drag has
        // to be recorded inside the block.
        const auto button = pressAndDrag(view->table(), "/a.txt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.drags.isEmpty(); }, 10'000));
    }
    ASSERT_EQ(recorder.drags.size(), 1);
    EXPECT_TRUE(recorder.drags.first().formats.contains(DirectSaveDrag::mimeType));
    EXPECT_FALSE(recorder.drags.first().formats.contains("text/uri-list"))
        << "a file manager would take an unready file URL over the direct save";
    // The answer means that the save was taken on, not that the file is written: the download is
    // still held and the destination does not exist yet.
    EXPECT_EQ(answer, QByteArray(DirectSaveDrag::saved));
    // Turns the event loop once, so that the zero timer gets its chance before its flag is read.
    QTest::qWait(0);
    EXPECT_FALSE(timerRanDuringTheAsk) << "the drop request waited on the download";

    // The download shows its progress in the panel and writes straight to the place named.
    EXPECT_TRUE(QTest::qWaitFor([&] { return transferShown(view); }, 10'000));
    EXPECT_FALSE(QFileInfo::exists(destination));
    server->releaseDownloads();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readAll(destination) == "alpha"; }, 10'000));
    // The drag-out folder is where copies for ordinary drags are kept. That it stays empty shows
    // the bytes went directly to the destination.
    EXPECT_TRUE(QDir(dir->filePath("drag-out")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transferShown(view); }, 10'000));

    // A target that names a place on another machine is refused and nothing is fetched.
    recorder.onDrop = [&](QMimeData& data) {
        // The host part of the URL names another machine, although the path itself would be valid
        // on this one.
        target.state->destination = "file://elsewhere.invalid/tmp/a.txt";
        answer = data.data(DirectSaveDrag::mimeType);
    };
    {
        const auto button = pressAndDrag(view->table(), "/a.txt");
        // The recorder still holds the first drag, so the new one makes two.
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.drags.size() == 2; }, 10'000));
    }
    // `answer` held the saved value from the first drop, so the change also proves that the second
    // request really ran.
    EXPECT_EQ(answer, QByteArray(DirectSaveDrag::failed));
    EXPECT_TRUE(messages(*view->viewModel()->activityLog())
                    .contains(L10n::format("remote.activity.drag_out.refused %@", {"a.txt"})));
    // The folder holds just the file from the first drop, so the refusal added nothing.
    EXPECT_EQ(QDir(dir->filePath("Dropped")).entryList(QDir::Files), QStringList{"a.txt"});
    EXPECT_FALSE(transferShown(view));
}

TEST_F(MainWindowRemoteTabTest, WithoutDirectSavesTheDragStartsOnceTheFileIsLocal)
{
    server->addFile("/a.txt", "alpha");
    server->addFile("/b.txt", "beta");
    RemoteFileListView* view = openRemoteTab();
    ASSERT_TRUE(view);
    // No DirectSaveTarget is made in this test, and the assert makes sure of the precondition:
    // with direct saves available the drag would start before the file is local.
    ASSERT_FALSE(DirectSaveDrag::isAvailable());
    DragRecorder recorder;
    server->holdDownloads();
    const auto release = qScopeGuard([&] { server->releaseDownloads(); });
    {
        // The block is the time the button stays down. Everything up to the start of the drag
        // happens inside it, because a drag needs the button still pressed when the copy arrives.
        const auto button = pressAndDrag(view->table(), "/a.txt");
        // Held: the download runs with its progress shown, and no drag offers anything yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return transferShown(view); }, 10'000));
        // Checked while the download is held: a drag started now would have no local file to
        // offer.
        EXPECT_TRUE(recorder.drags.isEmpty());
        server->releaseDownloads();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.drags.isEmpty(); }, 10'000));
    }
    ASSERT_EQ(recorder.drags.size(), 1);
    ASSERT_EQ(recorder.drags.first().urls.size(), 1);
    EXPECT_EQ(readAll(recorder.drags.first().urls.first().toLocalFile()), "alpha");

    // Let go before the copy is local: no drag starts, the copy still lands and the log says
    // where it is.
    server->holdDownloads();
    {
        const auto button = pressAndDrag(view->table(), "/b.txt");
        ASSERT_TRUE(QTest::qWaitFor([&] { return transferShown(view); }, 10'000));
    }
    // Released only after the block above has ended, so the copy arrives when the button is
    // already up.
    server->releaseDownloads();
    QString where;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looks for a line that starts with the file's name and contains the drag-out folder,
            // so the wording in between may vary with the localization.
            for (const QString& line : messages(*view->viewModel()->activityLog()))
                if (line.startsWith("b.txt") && line.contains(dir->filePath("drag-out")))
                    where = line;
            return !where.isEmpty();
        },
        10'000));
    // Still the single drag of a.txt; b.txt arrived without starting one.
    EXPECT_EQ(recorder.drags.size(), 1);
    // The entries are a.txt at 0 and b.txt at 1, so this asks for the copy of b.txt. Its path has
    // to be the one named in the log line.
    const std::optional<QUrl> copy =
        view->viewModel()->localDragOutCopy(view->viewModel()->entries().at(1));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(where.contains(copy->toLocalFile()));
    EXPECT_EQ(readAll(copy->toLocalFile()), "beta");
}

// S3 has no folders: the client's delete of one removes its marker alone. Deleted in the tab, the
// folder goes with every object below it, on the real emulator, and nothing beside it goes.
TEST_F(MainWindowRemoteTabTest, DeletingAnS3FolderRemovesEveryObjectBelowIt)
{
    S3rverProcess emulator;
    ASSERT_TRUE(emulator.start({"box"}));
    // The tab and the test share this client, but the test uses it directly to set up the objects
    // and to check what is left.
    std::shared_ptr<RemoteFileSystem> client = S3TestClient::make(emulator.endpoint(), "box");
    S3TestClient::await(client->connect());
    const QString local = dir->filePath("object.txt");
    TestSupport::writeFile(local, "x");
    // The byte 0xE9 followed by a dot is not valid UTF-8. The name is turned into text that stands
    // for its raw bytes, so the delete also has to cope with a key that plain text cannot hold.
    const QString strayByte = FileNameBytes::toText("caf\xE9.txt");
    // These three folders get markers of their own. Folder/only gets none and exists just through
    // the object below it, so a delete that followed markers alone would miss d.txt.
    for (const char* folder : {"/box/Folder", "/box/Folder/sub", "/box/Folder/sub/deep"})
        S3TestClient::await(client->createDirectory(folder));
    // Folder2/keep.txt and Folder.txt also begin with "Folder" but not with "Folder/". They would
    // be lost if the delete matched the name without its slash.
    for (const QString& key :
         QStringList{"/box/Folder/a.txt", "/box/Folder/sub/b.txt", "/box/Folder/sub/deep/c.txt",
                     "/box/Folder/only/d.txt", "/box/Folder/sub/" + strayByte,
                     "/box/Folder2/keep.txt", "/box/Folder.txt"})
        S3TestClient::await(client->uploadFile(QUrl::fromLocalFile(local), key));

    RemoteFileListView* view = openRemoteTab("s3", client);
    ASSERT_TRUE(view);
    // S3 folders are listed with a trailing slash, so the row's path has one here, unlike the
    // folder paths of the in-memory server.
    ASSERT_NO_FATAL_FAILURE(deleteRow(view, "/box/Folder/"));
    RemoteBrowserViewModel* browser = view->viewModel();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return messages(*browser->activityLog())
                .contains(L10n::format("remote.activity.delete.done %@", {"Folder"}));
        },
        30'000))
        << messages(*browser->activityLog()).join('\n').toStdString();
    EXPECT_FALSE(browser->errorMessage());

    QStringList left;
    // Asks the emulator through the client and not through the tab, so a list that merely dropped
    // the row would not pass.
    for (const RemoteFileEntry& entry : S3TestClient::await(client->listDirectory("/box")))
        left.append(entry.path);
    EXPECT_EQ(left, (QStringList{"/box/Folder2/", "/box/Folder.txt"}));
    // Looks at the emulator's own storage, hidden files included, for anything a listing would not
    // show. The message after the check is evaluated only when it fails, so next() is called only
    // when there is an entry.
    QDirIterator onDisk(emulator.dataPath() + "/box/Folder", QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
    EXPECT_FALSE(onDisk.hasNext()) << onDisk.next().toStdString();
    // The tab reloads on its own time, so its rows are awaited until they match what the server
    // reported.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QStringList rows;
            for (const RemoteFileEntry& entry : browser->entries())
                rows.append(entry.path);
            return rows == left;
        },
        10'000));

    // A bucket is no folder: the client refuses its delete, and nothing in it goes first.
    RemoteFileListView* buckets = openRemoteTab("s3", S3TestClient::make(emulator.endpoint()));
    ASSERT_TRUE(buckets);
    // This client was made without a bucket, so the rows are the buckets themselves and the path
    // has no trailing slash.
    ASSERT_NO_FATAL_FAILURE(deleteRow(buckets, "/box"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return buckets->viewModel()->errorMessage().has_value(); }, 30'000));
    QStringList kept;
    for (const RemoteFileEntry& entry : S3TestClient::await(client->listDirectory("/box")))
        kept.append(entry.path);
    // The listing must equal the one taken before the attempt: the refusal came before any of the
    // bucket's objects was removed.
    EXPECT_EQ(kept, left);
}

// One object the server refuses fails the whole folder: the alert counts it, the activity log
// names that object and the folder, and never says the folder was deleted.
TEST_F(MainWindowRemoteTabTest, AnS3ObjectThatWillNotGoFailsItsFolder)
{
    server->addFolder("/box");
    server->addFolder("/box/Folder");
    server->addFolder("/box/Folder/sub");
    server->addFile("/box/Folder/a.txt", "a");
    server->addFile("/box/Folder/sub/b.txt", "b");
    server->addFile("/box/Folder/sub/c.txt", "c");
    // The refusal covers this one path. It lies one level down and has a sibling, which shows
    // whether the delete goes on after the error.
    server->refuseDeletes("/box/Folder/sub/b.txt",
                          [] { return RemoteFileSystemError::other("Access Denied"); });
    // The connection says S3 while the client is the in-memory server, so the tab takes its S3
    // course and the test still decides which delete fails.
    RemoteFileListView* view = openRemoteTab("s3");
    ASSERT_TRUE(view);
    RemoteBrowserViewModel* browser = view->viewModel();
    // The listing of /box has to be loaded before its Folder row can be clicked.
    ASSERT_TRUE(await(browser->navigate("/box")));
    ASSERT_NO_FATAL_FAILURE(deleteRow(view, "/box/Folder"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->errorMessage().has_value(); }, 10'000))
        << messages(*browser->activityLog()).join('\n').toStdString();
    // The count is 1: b.txt alone was refused. The folder that stays because of it is logged as
    // failed but not added to the number.
    EXPECT_EQ(browser->errorMessage(), L10n::format("remote.delete.partial_failure %lld", {"1"}));
    const QStringList lines = messages(*browser->activityLog());
    EXPECT_FALSE(lines.contains(L10n::format("remote.activity.delete.done %@", {"Folder"})));
    // Formatting the message with an empty reason gives the beginning of the line for this name,
    // and the reason is looked for separately. Both must be in the same line, so an error logged
    // for another entry does not count.
    const auto failed = [&](const QString& name) {
        return std::ranges::any_of(lines, [&](const QString& line) {
            return line.startsWith(L10n::format("remote.activity.delete.fail %@ %@", {name, ""}))
                   && line.contains("Access Denied");
        });
    };
    EXPECT_TRUE(failed("Folder/sub/b.txt")) << lines.join('\n').toStdString();
    EXPECT_TRUE(failed("Folder")) << lines.join('\n').toStdString();
    // Only the refused object is left. That c.txt beside it and a.txt above it are gone shows that
    // one refusal does not stop the rest of the delete.
    EXPECT_TRUE(server->hasFile("/box/Folder/sub/b.txt"));
    EXPECT_FALSE(server->hasFile("/box/Folder/a.txt"));
    EXPECT_FALSE(server->hasFile("/box/Folder/sub/c.txt"));
}
