// A bulk upload of many small files as a user makes one in the main window: the real window
// offscreen with a throwaway home, a remote tab on rclone's "serve sftp" in the right panel, a
// folder of small files copied by another program and pasted into the tab through the Edit menu;
// until every file is on the server and the tab is idle again. Beside it: the engine's own pauses
// (30 ms a file, 0.5 s before each further hundred), `curl sftp://` uploading the same files, and
// the longest gap of a 1 ms timer on the main thread while the batch ran.
// Usage: RemoteUploadWindowBenchmark [files, default 1000] [turns, default 3]

#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Models/TabState.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteFileTableView.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include "../tests/Support/RcloneSftpServer.cpp"
#include "../tests/Support/TestServerFolder.cpp"
#include "../tests/Support/TestServerPort.cpp"

#include "SmallFileBatch.h"
#include "Support/ActionLookup.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void isolateUserFolders(const QString& root)
{
    for (const auto& [variable, relative] : {std::pair{"HOME", ""},
                                             {"XDG_CONFIG_HOME", "/.config"},
                                             {"XDG_DATA_HOME", "/.local/share"},
                                             {"XDG_STATE_HOME", "/.local/state"},
                                             {"XDG_CACHE_HOME", "/.cache"},
                                             {"XDG_RUNTIME_DIR", "/run"}}) {
        const QString path = root + QLatin1String(relative);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
        qputenv(variable, path.toUtf8());
    }
}

// Runs an event loop, as the app's own, until `done` or `limitMs`; false on the limit. (Only a
// running loop deletes the views the window let go of, which would still take the commands.)
bool waitFor(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    bool met = done();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        met = done();
        if (met || clock.elapsed() > limitMs)
            loop.quit();
    });
    if (!met) {
        check.start(5);
        loop.exec();
    }
    return met;
}

// The longest gap between ticks of a 1 ms timer on the main thread since start().
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start(1);
    }
    qint64 longest() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(u' ', 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/upload-window-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    isolateUserFolders(scratch.filePath(QStringLiteral("home")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaplume"));
    QLoggingCategory::setFilterRules(
        QStringLiteral("co.quenby.Tessaplume.RemoteConnection.info=false"));
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 1000;
    const int turns = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;

    RcloneSftpServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start rclone: %s\n", qPrintable(error));
        return 1;
    }
    const QString source = scratch.filePath(QStringLiteral("small"));
    if (!SmallFileBatch::makeFolder(source, count)) {
        std::fprintf(stderr, "cannot make the small files\n");
        return 1;
    }

    AppStartup::prepareServices();
    TransferCenter center;
    AppRuntime::setTransferCenter(&center);
    QString failure;
    std::unique_ptr<ObjectStore> store =
        AppStartup::openObjectStore(scratch.filePath(QStringLiteral("Tessaplume.sqlite")), failure);
    if (!store) {
        std::fprintf(stderr, "store: %s\n", qPrintable(failure));
        return 1;
    }
    UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.json")));
    std::unique_ptr<WorkspaceStore> workspaces =
        WorkspaceStore::bootstrap(scratch.filePath(QStringLiteral("workspaces.json")));
    HostKeyStore::shared()
        ->verify(QStringLiteral("127.0.0.1"), server.port(), server.hostKeyFingerprint(),
                 QStringLiteral("ssh-ed25519"))
        .waitForFinished();

    auto window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, defaults});
    window->resize(1400, 900);
    window->show();
    window->setPaneMode(PaneStartupMode::dual);

    // A saved connection, opened in a new tab of the right panel with the keychain's answer.
    ModelContext& context = store->mainContext();
    auto saved = std::make_unique<RemoteConnection>(
        QUuid::createUuid(), QStringLiteral("Bench server"), QStringLiteral("sftp"),
        QStringLiteral("127.0.0.1"), server.port(), RcloneSftpServer::userName,
        QStringLiteral("bench-account"), QStringLiteral("/"), std::nullopt, std::nullopt, 0,
        QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt, std::nullopt);
    RemoteConnection& connection = *saved;
    context.insert(std::move(saved));
    context.save();
    window->coordinator().setActivePanel(PanelID::right);
    const TabStatePtr tab = window->coordinator().newTab(std::nullopt, PanelID::right);
    RemoteBrowserViewModel::Dependencies dependencies;
    dependencies.loadSecret = [](const QString&) {
        return QtFuture::makeReadyFuture(std::optional<QString>(RcloneSftpServer::password));
    };
    auto* browser = new RemoteBrowserViewModel(connection, dependencies);
    tab->setRemoteBrowser(browser);
    browser->start();
    const auto ready = [&] {
        return browser->state().kind == RemoteBrowserViewModel::State::Case::ready;
    };
    if (!waitFor(ready, 30000)) {
        std::fprintf(stderr, "the remote tab did not connect\n");
        return 1;
    }
    QAction* paste =
        TestSupport::childAction(window->menuBar(), QStringLiteral("filelist.menu.paste"));
    if (!paste) {
        std::fprintf(stderr, "no Paste in the menu bar\n");
        return 1;
    }

    const qint64 pauses = SmallFileBatch::pausesMilliseconds(count);
    std::printf("%d files of %d bytes pasted into a remote tab (rclone serve sftp), %d turns; "
                "the engine's pauses %lld ms; load %s\n",
                count, SmallFileBatch::fileBytes, turns, static_cast<long long>(pauses),
                qPrintable(loadAverage()));
    QStringList names;
    for (const QFileInfo& file : QDir(source).entryInfoList(QDir::Files, QDir::Name))
        names.append(file.fileName());
    SmallFileBatch::Series window_, reference;
    QList<qint64> stalls;
    int status = 0;
    StallMeter meter;
    for (int turn = 0; turn < turns; ++turn) {
        const auto ours = [&] {
            // A folder of its own for each turn (rclone would not see one made behind its back
            // before its listing cache expires).
            const QString name = QStringLiteral("small-%1").arg(turn);
            const QString copy = scratch.filePath(name);
            if (!SmallFileBatch::makeFolder(copy, count)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(copy));
                status = 1;
                return;
            }
            // Another program's copy of the folder, pasted through the menu bar into the remote
            // list, where the user clicked.
            for (auto* view : window->findChildren<RemoteFileListView*>()) {
                if (view->viewModel() == browser)
                    view->table()->setFocus();
            }
            auto* copied = new QMimeData;
            copied->setUrls({QUrl::fromLocalFile(copy)});
            QGuiApplication::clipboard()->setMimeData(copied);
            if (!waitFor([&] { return ready() && paste->isEnabled(); }, 10000)) {
                std::fprintf(stderr, "Paste stayed disabled\n");
                status = 1;
                return;
            }
            const QString arrived = server.rootPath() + u'/' + name;
            QElapsedTimer clock;
            clock.start();
            meter.start();
            paste->trigger();
            // The folder is looked at only once the tab is idle: listing it meanwhile would
            // take the main thread's time.
            FileTransferProgress* progress = browser->transferProgress();
            const bool started = waitFor([&] { return progress->isActive(); }, 30000);
            const bool ended =
                started && waitFor([&] { return !progress->isActive(); }, count * 1000);
            const bool done = ended && SmallFileBatch::holdsFolder(arrived, count);
            const qint64 elapsed = clock.elapsed();
            stalls.append(meter.longest());
            if (!done) {
                std::fprintf(stderr, "the upload %s\n",
                             !started ? "did not start"
                             : !ended ? "did not end in a second a file"
                                      : "left files out");
                status = 1;
                return;
            }
            window_.add(elapsed);
            std::printf("  window turn %d: %lld ms, longest stall %lld ms\n", turn,
                        static_cast<long long>(elapsed), static_cast<long long>(stalls.last()));
        };
        const auto curl = [&] {
            const QString folder = QStringLiteral("/curl-%1/small/").arg(turn);
            QProcess tool;
            tool.setWorkingDirectory(source);
            QElapsedTimer clock;
            clock.start();
            tool.start(QStringLiteral("curl"),
                       {QStringLiteral("-sS"), QStringLiteral("--insecure"),
                        QStringLiteral("--ftp-create-dirs"), QStringLiteral("-u"),
                        RcloneSftpServer::userName + u':' + RcloneSftpServer::password,
                        QStringLiteral("-T"), u'{' + names.join(u',') + u'}',
                        QStringLiteral("sftp://127.0.0.1:%1%2").arg(server.port()).arg(folder)});
            tool.waitForFinished(-1);
            if (tool.exitCode() == 0
                && SmallFileBatch::holdsFolder(server.rootPath() + folder, count))
                reference.add(clock.elapsed());
            else
                status = 1;
        };
        if (turn % 2 == 1) {
            curl();
            ours();
        } else {
            ours();
            curl();
        }
    }
    SmallFileBatch::print(QStringLiteral("pasted into the window"), count, window_, reference,
                          QStringLiteral("curl sftp:// -T"));
    if (!stalls.isEmpty())
        std::printf("  longest main-thread stall during the batches: %lld ms\n",
                    static_cast<long long>(*std::max_element(stalls.begin(), stalls.end())));
    std::printf("load after: %s\n", qPrintable(loadAverage()));
    window.reset();
    AppRuntime::setTransferCenter(nullptr);
    return status;
}
