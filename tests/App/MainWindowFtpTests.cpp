// The real main window with a remote tab on ProFTPD, which reads its control connection as a
// Telnet stream: names holding the byte 0xFF go up by a drop and come down through the tab's menu.

#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/RemoteBrowser/RemoteBrowserTestSupport.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/ProftpdServer.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace RemoteBrowserTestSupport;
using namespace std::chrono_literals;

namespace {

using Variant = FTPRemoteFileSystem::Variant;

// Runs its tests once per protocol variant, with a server and a main window of its own for each
// run. The server is a member and thus exists before SetUp, which just checks that it came up. The
// window is still alive during TearDown and is destroyed with the other members afterwards, ahead
// of the services held by the base class.
class MainWindowProftpdTest : public AppStateTest, public ::testing::WithParamInterface<Variant> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
    }

    void TearDown() override
    {
        // QTemporaryDir cannot reach names that are not valid UTF-8.
        const QByteArray local = FileNameBytes::fromText(dir->path());
        // These are the folders the test creates for its local files. They are removed through raw
        // byte paths here, before the scratch folder's own destructor runs.
        for (const QByteArray& name : {QByteArray("up"), QByteArray("down")})
            ByteNames::removeTree(local + '/' + name);
    }

    bool tls() const { return GetParam() == Variant::ftps; }

    // A saved connection to the server in a new tab of the left panel, on `folder`; null unless
    // its first listing shows.
    RemoteFileListView* openRemoteTab(const QString& folder)
    {
        // The record's server, port and user name come back to the client through the factory's
        // first argument below, so the values given here are the ones it connects with.
        auto* connection = store->mainContext().insert(makeConnection(
            tls() ? "ftps" : "ftp", "127.0.0.1", server.port(), ProftpdServer::user, folder));
        store->mainContext().save();
        window->coordinator().setActivePanel(PanelID::left);
        const TabStatePtr tab = window->coordinator().newTab(std::nullopt, PanelID::left);
        // The factory captures this by value, because it may be called after this function has
        // returned.
        const QSslCertificate certificate = server.certificate();
        auto* browser = new RemoteBrowserViewModel(
            *connection, testDependencies(ProftpdServer::password, dir->filePath("drag-out"),
                                          [variant = GetParam(), certificate](
                                              const RemoteConnection& c, const QString& secret,
                                              RemoteServerMessageHandler onMessage) {
                                              FTPClientOptions options;
                                              options.reconnectPause = 10ms;
                                              // A null certificate leaves the list of extra
                                              // authorities as it is; otherwise the server's
                                              // certificate is added to what the client accepts
                                              // when it verifies the connection.
                                              if (!certificate.isNull())
                                                  options.additionalCaCertificates = {certificate};
                                              return std::make_shared<FTPRemoteFileSystem>(
                                                  variant, c.server(), int(c.port()), c.username(),
                                                  secret, std::move(onMessage), options);
                                          }));
        tab->setRemoteBrowser(browser);
        RemoteFileListView* view = nullptr;
        // Two conditions must hold together: a visible list shows this very browser, and the
        // browser has reached its ready state. The view alone could be on screen before the
        // listing has arrived.
        const bool shown = QTest::qWaitFor(
            [&] {
                for (auto* candidate : window->findChildren<RemoteFileListView*>())
                    if (candidate->viewModel() == browser && candidate->isVisible())
                        view = candidate;
                return view && browser->state().kind == RemoteBrowserViewModel::State::Case::ready;
            },
            20'000);
        return shown ? view : nullptr;
    }

    static QStringList shownNames(RemoteFileListView& view)
    {
        QAbstractItemModel* rows = view.table()->model();
        QStringList shown;
        for (int row = 0; row < rows->rowCount(); ++row)
            shown.append(rows->index(row, 0).data().toString());
        return shown;
    }

    // The test parameter is set before the fixture is constructed, so a member initializer may
    // read it.
    ProftpdServer server{GetParam() == Variant::ftps};
    std::unique_ptr<MainWindow> window;
};

// Drops `files` on the list as another program's drag would; whether the list took the drag.
bool dropOn(RemoteFileListView& view, QMimeData& files)
{
    // Item views receive drag events on their viewport, so both events are sent there and not to
    // the table.
    QWidget* viewport = view.table()->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    // A real drag ends without a drop where the enter event is refused, so no drop event is sent
    // in that case.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return true;
}

} // namespace

// Sends one name with the bytes 0xFF 0xFE from disk to server and another from server to disk.
// Both ends are read from the file system as raw bytes, so a name altered on the way cannot be
// hidden by how the list displays it.
TEST_P(MainWindowProftpdTest, NamesHoldingTheTelnetByteGoUpByADropAndComeDownThroughTheMenu)
{
    server.writeFile("/pub/s\xFF\xFE.txt", "from the server");
    const QByteArray local = FileNameBytes::fromText(dir->path());
    ASSERT_EQ(::mkdir(local + "/up", 0700), 0);
    ASSERT_EQ(::mkdir(local + "/down", 0700), 0);
    ASSERT_TRUE(ByteNames::writeRaw(local + "/up/bad\xFF\xFE.txt", "from the drop"));
    RemoteFileListView* view = openRemoteTab("/pub");
    ASSERT_TRUE(view);
    RemoteBrowserViewModel* browser = view->viewModel();
    // The bytes that are not valid text are displayed as escapes: the 7-byte name appears as 13
    // characters, with \xFF and \xFE taking four each.
    EXPECT_EQ(shownNames(*view), QStringList{"s\\xFF\\xFE.txt"});
    window->coordinator().navigate(QUrl::fromLocalFile(ByteNames::text(local + "/down")),
                                   PanelID::right);

    // A file manager drops the file, its name's bytes percent-encoded in the URL.
    QMimeData files;
    files.setUrls({FileNameBytes::externalUrl(ByteNames::text(local + "/up/bad\xFF\xFE.txt"))});
    ASSERT_TRUE(dropOn(*view, files));
    // 0xFF introduces a command in a Telnet stream and has to be sent twice to stand for itself.
    // Sent once, it would not reach the stored name as written.
    const QByteArray uploaded = server.rootPath() + "/pub/bad\xFF\xFE.txt";
    // Waits for the content and not for the file's existence, because the file can appear before
    // its bytes have been written.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ByteNames::readRaw(uploaded) == "from the drop"; }, 30'000));
    // The list is refreshed separately from the upload, so it gets a wait of its own.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownNames(*view).contains("bad\\xFF\\xFE.txt"); }, 20'000))
        << shownNames(*view).join(", ").toStdString();
    QList<QByteArray> stored = ByteNames::entries(server.rootPath() + "/pub");
    // A folder's entries come in no fixed order. Once sorted they can be compared as a whole,
    // which also rules out a leftover partial file or a second spelling of a name.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, QList<QByteArray>({"bad\xFF\xFE.txt", "s\xFF\xFE.txt"}));

    // Copy to the other panel, from the tab's own menu.
    std::unique_ptr<QMenu> menu = view->buildContextMenu({ByteNames::text("/pub/s\xFF\xFE.txt")});
    // Points to an action owned by the menu, so the menu has to stay alive until the action has
    // been triggered.
    QAction* copy = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("remote.menu.copy_to_other_panel"))
            copy = action;
    ASSERT_TRUE(copy && copy->isEnabled());
    copy->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return ByteNames::readRaw(local + "/down/s\xFF\xFE.txt") == "from the server"; },
        30'000));
    EXPECT_EQ(ByteNames::entries(local + "/down"), QList<QByteArray>{"s\xFF\xFE.txt"});
    EXPECT_FALSE(browser->errorMessage());
}

// The last argument names the runs FTP and FTPS. Such names must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, MainWindowProftpdTest,
                         ::testing::Values(Variant::ftp, Variant::ftps), [](const auto& info) {
                             return info.param == Variant::ftps ? std::string("FTPS")
                                                                : std::string("FTP");
                         });
