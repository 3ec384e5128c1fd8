// Whether the main window keeps answering while it works: for each case the longest gap of a
// 1 ms timer on the main thread (the longest stall) beside the time the work took.
//
//   - select-all and the panel menu on 10,000 and 100,000 files: the menu on screen and filled in;
//     beside it the per-item lookup the menu used to make (10,000 only; it grows with the square);
//     then Copy and Move to Trash chosen from it;
//   - opening a folder of 100,000 and of 1,000,000 files (ten times the largest): until the
//     table shows every row, the window repainted every 50 ms meanwhile, in turns with `ls -la`
//     on the same folder; then leaving it;
//   - Delete Immediately (confirmed) of a select-all of 10,000 and 100,000 files: until the
//     listing is empty, then until the folder is;
//   - Get Info on 1,000 items: the question, then the summary window;
//   - the inspector on a FIFO, then on a JPEG (its preview shown);
//   - a folder on a FUSE mount that stops answering (python3-fusepy; the benchmark starts and
//     stops it): sidebar, deck, recent folders and the second panel, beside `ls` on that folder;
//     then quitting with the mount still silent.
//
// Usage: ResponsivenessBenchmark [largest=100000] [selection|load|open] [turns=5]
//   "selection" runs the select-all, menu, Copy and Move to Trash cases only; "load" the opening
//   and Delete Immediately cases only; "open" the openings only. Each opening runs `turns` times,
//   each beside `ls -la`, with the load average printed.
// Runs the real main window offscreen with a throwaway home.
//
// With TESSAPLUME_STALL_TRACE=<ms> set, a watcher thread samples the main thread's stack (to
// stderr, every 50 ms) while it has not ticked for that long: where a stall is spent.

#include "BenchPhoto.h"
#include "BenchReport.h"
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/RecentFoldersStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/DeckFixedChip.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/RightSidebar/Views/MultiSelectionStatsView.h"
#include "Features/RightSidebar/Views/RightSidebarInfoTab.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Features/RightSidebar/Views/SelectionSummaryWindow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main thread's last tick, in ms of a monotonic clock, read by the stall tracer; it samples
// only while a case is measured.
std::atomic<qint64> g_lastTick{0};
std::atomic<bool> g_measuring{false};
bool g_tracing = false;

qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeStack(int)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    static const char end[] = "-- end of sample\n";
    static_cast<void>(::write(STDERR_FILENO, end, sizeof end - 1));
}

// Samples the main thread's stack while it has not ticked for `thresholdMs`.
void startStallTracer(int thresholdMs)
{
    void* prime[1];
    ::backtrace(prime, 1); // loads the unwinder now, not in the signal handler
    std::signal(SIGUSR2, writeStack);
    g_tracing = true;
    const pthread_t main = ::pthread_self();
    std::thread([main, thresholdMs] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const qint64 gap = monotonicMs() - g_lastTick.load();
            if (!g_measuring || gap < thresholdMs)
                continue;
            std::fprintf(stderr, "-- main thread stalled %lld ms\n", static_cast<long long>(gap));
            ::pthread_kill(main, SIGUSR2);
        }
    }).detach();
}

// The longest gap between two ticks of a 1 ms timer on the main thread since the last reset.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            g_lastTick = monotonicMs();
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        g_lastTick = monotonicMs();
        g_measuring = true;
        m_last = m_clock.elapsed();
        m_longest = 0;
    }
    // Includes a stall still under way. Ends the case's measuring.
    qint64 longest() const
    {
        g_measuring = false;
        return std::max(m_longest, m_clock.elapsed() - m_last);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until `done` or `limitMs`; false on the limit.
bool waitFor(const std::function<bool()>& done, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void pump(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

void report(const char* label, qint64 took, const StallMeter& meter, const QString& more = {})
{
    // The samples above this line were taken in this case.
    if (g_tracing)
        std::fprintf(stderr, "== %s\n", label);
    BenchReport::step(label, took,
                      QStringLiteral("longest stall %1 ms%2")
                          .arg(meter.longest())
                          .arg(more.isEmpty() ? QString() : QStringLiteral("; ") + more));
}

QString loadAverage()
{
    double load[3] = {};
    if (::getloadavg(load, 3) != 3)
        return QStringLiteral("n/a");
    return QStringLiteral("%1 %2 %3")
        .arg(load[0], 0, 'f', 1)
        .arg(load[1], 0, 'f', 1)
        .arg(load[2], 0, 'f', 1);
}

// "median ms (lowest–highest)" of a few turns.
QString spreadOf(QList<qint64> values)
{
    if (values.isEmpty())
        return QStringLiteral("n/a");
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 ms (%2–%3)")
        .arg(values.at(values.size() / 2))
        .arg(values.constFirst())
        .arg(values.constLast());
}

void isolateUserFolders(const QString& root)
{
    struct Folder {
        const char* variable;
        const char* relative;
    };
    const Folder folders[] = {{"HOME", ""},
                              {"XDG_CONFIG_HOME", "/.config"},
                              {"XDG_DATA_HOME", "/.local/share"},
                              {"XDG_STATE_HOME", "/.local/state"},
                              {"XDG_CACHE_HOME", "/.cache"},
                              {"XDG_RUNTIME_DIR", "/run"}};
    for (const auto& [variable, relative] : folders) {
        const QString path = root + QLatin1String(relative);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
        qputenv(variable, path.toUtf8());
    }
}

void makeFiles(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int index = 0; index < count; ++index) {
        const QByteArray path =
            QFile::encodeName(folder + QStringLiteral("/file-%1.txt").arg(index, 6, 10, QChar(u'0')));
        const int descriptor = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

class Bench {
public:
    explicit Bench(const QString& scratch)
        : m_scratch(scratch)
    {
        AppStartup::prepareServices();
        AppRuntime::setTransferCenter(&m_center);
        QString failure;
        m_store = AppStartup::openObjectStore(scratch + QStringLiteral("/Tessaplume.sqlite"),
                                              failure);
        if (!m_store) {
            std::fprintf(stderr, "store: %s\n", qPrintable(failure));
            std::exit(1);
        }
        m_defaults = std::make_unique<UserDefaults>(scratch + QStringLiteral("/defaults.json"));
        m_defaults->set(QStringLiteral("showRightSidebar"), true);
        m_workspaces = WorkspaceStore::bootstrap(scratch + QStringLiteral("/workspaces.json"));
        m_window = std::make_unique<MainWindow>(
            MainWindow::Services{*m_store, *m_workspaces, m_center, *m_defaults});
        m_window->resize(1400, 900);
        m_window->show();
        m_window->setPaneMode(PaneStartupMode::dual);
        m_window->coordinator().setActivePanel(PanelID::left);
    }

    ~Bench()
    {
        m_window.reset();
        AppRuntime::setTransferCenter(nullptr);
    }

    FileListViewModel& model(PanelID panel = PanelID::left) const
    {
        return *qobject_cast<FileListViewModel*>(
            m_window->coordinator().activeTab(panel)->viewModel());
    }

    FileTableView* table(PanelID panel = PanelID::left) const
    {
        for (ActiveTabView* view : m_window->findChildren<ActiveTabView*>()) {
            if (view->model() == &model(panel) && view->listView())
                return view->listView()->table();
        }
        return nullptr;
    }

    bool show(const QString& folder, qsizetype items, PanelID panel = PanelID::left)
    {
        m_window->coordinator().navigate(QUrl::fromLocalFile(folder), panel);
        return waitFor([&] {
            return model(panel).currentURL() == QUrl::fromLocalFile(folder)
                   && !model(panel).isLoading() && model(panel).displayItems().size() == items
                   && table(panel) && table(panel)->model()->rowCount() == items;
        }, 120000);
    }

    QAction* menuBarAction(const QString& name) const
    {
        for (QAction* action : m_window->menuBar()->findChildren<QAction*>())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    static QAction* entry(QMenu* menu, const QString& name)
    {
        for (QAction* action : menu ? menu->findChildren<QAction*>() : QList<QAction*>())
            if (action->objectName() == name)
                return action;
        return nullptr;
    }

    void selectAllAndOpenTheMenu(int count)
    {
        const QString folder = m_scratch + QStringLiteral("/many-%1").arg(count);
        QElapsedTimer clock;
        clock.start();
        makeFiles(folder, count);
        if (!show(folder, count)) {
            std::printf("%d files: the folder did not load\n", count);
            return;
        }
        BenchReport::step(qPrintable(QStringLiteral("%1 files written and listed").arg(count)),
                          clock.restart());
        FileTableView* view = table();
        view->setFocus();
        m_meter.reset();
        clock.restart();
        menuBarAction(QStringLiteral("menu.select_all"))->trigger();
        waitFor([&] { return model().selectionCount() == count; });
        // The passes the new selection queued (the table and the inspector following it) are
        // the select-all's own, not the menu's below.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        report(qPrintable(QStringLiteral("select all, %1 files").arg(count)), clock.restart(),
               m_meter);

        m_meter.reset();
        const QPoint point = view->visualRect(view->model()->index(0, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view->viewport(), &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const qint64 shown = clock.restart();
        const bool filled = waitFor(
            [&] { return menu && !entry(menu, QStringLiteral("filelist.menu.open_with.checking")); });
        report(qPrintable(QStringLiteral("panel menu on %1 files").arg(count)), shown, m_meter,
               QStringLiteral("on screen: %1; filled in after %2 ms")
                   .arg(menu ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(filled ? clock.elapsed() + shown : -1));
        // What the entries cost once chosen: Copy puts every item on the clipboard; Move to
        // Trash takes them from the listing at once and trashes them on a worker.
        if (QAction* copy = filled ? entry(menu, QStringLiteral("filelist.menu.copy")) : nullptr) {
            m_meter.reset();
            clock.restart();
            copy->trigger();
            QCoreApplication::processEvents();
            report("  Copy chosen", clock.restart(), m_meter);
        }
        if (count <= 10000) {
            // The lookup the menu made before: the model's item() for every selected URL.
            const QList<QUrl> urls = model().selectedURLs();
            clock.restart();
            qsizetype found = 0;
            for (const QUrl& url : urls)
                found += model().item(url).has_value();
            BenchReport::step(
                qPrintable(QStringLiteral("  reference: item() per URL, %1 files").arg(count)),
                clock.restart(), QStringLiteral("%1 found").arg(found));
        }
        QAction* trash = filled ? entry(menu, QStringLiteral("filelist.menu.move_to_trash")) : nullptr;
        if (trash) {
            m_meter.reset();
            clock.restart();
            trash->trigger();
            menu->close();
            const bool hidden = waitFor([&] { return model().displayItems().isEmpty(); }, 600000);
            report("  Move to Trash chosen: the listing empty", clock.elapsed(), m_meter,
                   hidden ? QString() : QStringLiteral("items still listed"));
            m_meter.reset();
            // Watched from a thread of its own: reading a folder that held 100,000 items takes
            // long enough to count as a stall of its own on the main thread.
            const QFuture<bool> emptied = QtConcurrent::run([folder] {
                QElapsedTimer watched;
                watched.start();
                while (!QDir(folder).isEmpty()) {
                    if (watched.elapsed() > 600000)
                        return false;
                    QThread::msleep(100);
                }
                return true;
            });
            waitFor([&] { return emptied.isFinished(); }, 610000);
            const bool trashed = emptied.isFinished() && emptied.result();
            report("  ... and every item in the Trash", clock.elapsed(), m_meter,
                   trashed ? QString() : QStringLiteral("items left after 600 s"));
        } else if (menu) {
            menu->close();
        }

        model().setSelectedItemIDs({});
    }

    // In turns: the app opens the folder (coming from an empty one, so every turn is a fresh
    // listing), then `ls -la` lists it; both read the same cached folder.
    void openLargeFolder(int count, int turns)
    {
        const QString folder = m_scratch + QStringLiteral("/open-%1").arg(count);
        const QString elsewhere = m_scratch + QStringLiteral("/open-elsewhere");
        makeFiles(folder, count);
        QDir().mkpath(elsewhere);
        show(elsewhere, 0);
        QList<qint64> took, stalls, listed, leaving;
        for (int turn = 0; turn < turns; ++turn) {
            pump(200);
            // The window repaints while the folder loads, as it does under a user's pointer.
            QTimer repaints;
            QObject::connect(&repaints, &QTimer::timeout, m_window.get(),
                             [this] { m_window->update(); });
            repaints.start(50);
            m_meter.reset();
            QElapsedTimer clock;
            clock.start();
            const bool shown = show(folder, count);
            took << clock.elapsed();
            stalls << m_meter.longest();
            repaints.stop();
            report(
                qPrintable(
                    QStringLiteral("open a folder of %1 files, turn %2").arg(count).arg(turn + 1)),
                took.constLast(), m_meter,
                QStringLiteral("load %1%2")
                    .arg(loadAverage(), shown ? QString() : QStringLiteral("; not listed")));
            QProcess ls;
            ls.setStandardOutputFile(QProcess::nullDevice());
            clock.restart();
            ls.start(QStringLiteral("ls"), {QStringLiteral("-la"), folder});
            ls.waitForFinished(600000);
            listed << clock.elapsed();
            BenchReport::step("  reference: ls -la", listed.constLast(),
                              QStringLiteral("load %1").arg(loadAverage()));
            // Leaving it: the listing is let go of, and the next folder (an empty one) shows.
            m_meter.reset();
            clock.restart();
            show(elsewhere, 0);
            pump(300);
            leaving << m_meter.longest();
            report("  then an empty folder (300 ms watched)", clock.elapsed(), m_meter);
        }
        std::printf("open a folder of %d files, %d turns: shown after %s, longest stall %s; "
                    "ls -la %s; leaving it, longest stall %s; load %s\n",
                    count, turns, qPrintable(spreadOf(took)), qPrintable(spreadOf(stalls)),
                    qPrintable(spreadOf(listed)), qPrintable(spreadOf(leaving)),
                    qPrintable(loadAverage()));
    }

    void deleteImmediately(int count)
    {
        const QString folder = m_scratch + QStringLiteral("/delete-%1").arg(count);
        makeFiles(folder, count);
        if (!show(folder, count)) {
            std::printf("Delete Immediately: the folder did not load\n");
            return;
        }
        table()->setFocus();
        menuBarAction(QStringLiteral("menu.select_all"))->trigger();
        waitFor([&] { return model().selectionCount() == count; });
        menuBarAction(QStringLiteral("menu.delete_immediately"))->trigger();
        QMessageBox* box = nullptr;
        waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("deleteImmediatelyConfirmation")
                    && widget->isVisible())
                    box = qobject_cast<QMessageBox*>(widget);
            return box != nullptr;
        });
        if (!box) {
            std::printf("Delete Immediately: no confirmation\n");
            return;
        }
        m_meter.reset();
        QElapsedTimer clock;
        clock.start();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                button->click();
        const bool emptied =
            waitFor([&] { return model().displayItems().isEmpty(); }, 600000);
        report(qPrintable(QStringLiteral("Delete Immediately of %1 files: the listing empty")
                              .arg(count)),
               clock.elapsed(), m_meter, emptied ? QString() : QStringLiteral("items still listed"));
        m_meter.reset();
        const bool gone = waitFor([&] { return m_center.jobs().isEmpty(); }, 600000)
                          && QDir(folder).isEmpty();
        report("  ... and the job ended, the folder empty", clock.elapsed(), m_meter,
               gone ? QString() : QStringLiteral("items left after 600 s"));
    }

    void getInfoOnMany(int count)
    {
        const QString folder = m_scratch + QStringLiteral("/info-%1").arg(count);
        makeFiles(folder, count);
        if (!show(folder, count)) {
            std::printf("Get Info: the folder did not load\n");
            return;
        }
        model().selectAll();
        QAction* getInfo = menuBarAction(QStringLiteral("filelist.menu.properties"));
        QMessageBox* box = nullptr;
        m_meter.reset();
        QElapsedTimer clock;
        clock.start();
        getInfo->trigger();
        waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("manyInfoWindowsQuestion")
                    && widget->isVisible())
                    box = qobject_cast<QMessageBox*>(widget);
            return box != nullptr;
        });
        report(qPrintable(QStringLiteral("Get Info on %1 items: the question").arg(count)),
               clock.restart(), m_meter, box ? QString() : QStringLiteral("no question"));
        if (!box)
            return;
        m_meter.reset();
        for (QAbstractButton* button : box->buttons())
            if (button->objectName() == QLatin1String("summary"))
                button->click();
        SelectionSummaryWindow* summary = nullptr;
        waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<SelectionSummaryWindow*>(widget);
                    found && found->isVisible() && !found->statsView().isSpinnerOnly())
                    summary = found;
            return summary != nullptr;
        });
        report("  the summary window", clock.restart(), m_meter,
               summary ? summary->statsView().itemsText() : QStringLiteral("not shown"));
        if (summary)
            summary->close();
        model().setSelectedItemIDs({});
    }

    void inspectorOnFifoThenJpeg()
    {
        const QString folder = m_scratch + QStringLiteral("/inspector");
        QDir().mkpath(folder);
        const QString fifo = folder + QStringLiteral("/pipe");
        ::mkfifo(QFile::encodeName(fifo).constData(), 0644);
        const QString photo = folder + QStringLiteral("/photo.jpg");
        writeBenchPhoto(photo, 4000, 3000, 7);
        if (!show(folder, 2)) {
            std::printf("inspector: the folder did not load\n");
            return;
        }
        m_meter.reset();
        QElapsedTimer clock;
        clock.start();
        model().setSelectedItemIDs({QUrl::fromLocalFile(fifo)});
        pump(2000);
        report("inspector on a FIFO (2 s watched)", clock.restart(), m_meter);

        m_meter.reset();
        model().setSelectedItemIDs({QUrl::fromLocalFile(photo)});
        RightSidebarInfoTab* info = m_window->rightSidebarView()->infoTab();
        const bool shown = waitFor([&] {
            auto* picture = info->preview()
                                ? qobject_cast<ImagePreviewView*>(info->preview()->child())
                                : nullptr;
            return picture && picture->isLoaded();
        });
        report("  then a 4000 x 3000 JPEG: preview shown", clock.restart(), m_meter,
               shown ? QString() : QStringLiteral("no preview within 30 s"));
        model().setSelectedItemIDs({});
    }

    // Returns the daemon's process, running, or null when FUSE cannot be used here.
    std::unique_ptr<QProcess> mountHanging(const QString& mountPoint)
    {
        const QString python = QStringLiteral("/usr/bin/python3");
        if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import fusepy")}) != 0
            || !QFile::exists(QStringLiteral("/dev/fuse"))) {
            std::printf("hung mount: skipped: needs /dev/fuse, fuse3 and python3-fusepy\n");
            return nullptr;
        }
        // Holds one folder "sub" and stops answering for good once "/stop" is looked up.
        const QString script =
            QStringLiteral(TESSAPLUME_SOURCE_DIR "/scripts/test-servers/hanging-fuse.py");
        QDir().mkpath(mountPoint);
        auto daemon = std::make_unique<QProcess>();
        daemon->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon->start(python, {script, mountPoint});
        if (!waitFor([&] { return QFileInfo(mountPoint + QStringLiteral("/sub")).isDir(); },
                     10000)) {
            std::printf("hung mount: skipped: the FUSE file system did not mount\n");
            unmount(*daemon, mountPoint);
            return nullptr;
        }
        return daemon;
    }

    static void unmount(QProcess& daemon, const QString& mountPoint)
    {
        daemon.kill();
        daemon.waitForFinished(5000);
        QProcess::execute(QStringLiteral("fusermount3"),
                          {QStringLiteral("-u"), QStringLiteral("-z"), mountPoint});
    }

    // Returns the daemon, still silent, for the quit that follows.
    std::unique_ptr<QProcess> hungMount(const QString& mountPoint)
    {
        std::unique_ptr<QProcess> daemon = mountHanging(mountPoint);
        if (!daemon)
            return nullptr;
        const QString silent = mountPoint + QStringLiteral("/sub");
        const QString home = m_scratch + QStringLiteral("/home-folder");
        makeFiles(home, 20);
        // While it answers: a recent folder, a deck entry, and the right panel shows it.
        show(home, 20);
        m_window->recentFolders().record(QUrl::fromLocalFile(silent));
        m_window->deck().addURLs({QUrl::fromLocalFile(silent)}, nullptr);
        show(silent, 0, PanelID::right);
        pump(500);

        QFileInfo::exists(mountPoint + QStringLiteral("/stop"));
        m_meter.reset();
        QElapsedTimer clock;
        clock.start();
        // Everything that shows the silent folder looks again, one user action per turn of the
        // event loop.
        const auto turn = [] { QApplication::processEvents(); };
        m_window->recentFolders().record(QUrl::fromLocalFile(home));
        turn();
        m_window->coordinator().navigate(QUrl::fromLocalFile(silent), PanelID::right);
        turn();
        if (SidebarView* sidebar = m_window->sidebar())
            sidebar->refreshReachableRecentPaths();
        turn();
        auto* deck = m_window->findChild<DeckView*>();
        auto* recentChip = deck ? qobject_cast<DeckFixedChip*>(deck->recentFoldersChip()) : nullptr;
        if (recentChip)
            recentChip->togglePopup();
        turn();
        // The other panel goes on working meanwhile.
        makeFiles(home + QStringLiteral("/more"), 5);
        m_window->coordinator().navigate(QUrl::fromLocalFile(home + QStringLiteral("/more")),
                                         PanelID::left);
        const bool leftWorks = waitFor([&] { return model().displayItems().size() == 5; }, 10000);
        pump(3000);
        bool marked = false;
        if (SidebarView* sidebar = m_window->sidebar())
            for (QWidget* row : sidebar->findChildren<QWidget*>())
                marked = marked
                         || (row->objectName() == QStringLiteral("recent:") + silent
                             && row->property("notAnswering").toBool());
        if (recentChip && recentChip->popup())
            recentChip->popup()->close();
        report("silent mount: sidebar, deck, recents, panels (3 s)", clock.restart(), m_meter,
               QStringLiteral("other panel listed: %1; sidebar marks it not answering: %2")
                   .arg(leftWorks ? "yes" : "no", marked ? "yes" : "no"));

        clock.restart();
        QProcess ls;
        ls.start(QStringLiteral("ls"), {silent});
        const bool answered = ls.waitForFinished(2000);
        if (!answered)
            ls.kill();
        BenchReport::step("  reference: ls on the silent folder", clock.restart(),
                          answered ? QStringLiteral("answered")
                                   : QStringLiteral("no answer within 2 s (killed)"));
        return daemon;
    }

private:
    QString m_scratch;
    StallMeter m_meter;
    TransferCenter m_center;
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<WorkspaceStore> m_workspaces;
    std::unique_ptr<MainWindow> m_window;
};

// Lazily unmounts the FUSE mounts a killed earlier run left in its scratch folders here (their
// server died with it), so those folders can be removed.
void clearStaleMounts()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return;
    const QByteArray here = QFile::encodeName(QDir::currentPath()) + "/responsiveness-bench-";
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || !fields[2].startsWith("fuse") || !fields[1].startsWith(here))
            continue;
        static const QByteArray source = "hanging-fuse-";
        const QByteArray server = fields[0].startsWith(source) ? fields[0].mid(source.size()) : "";
        if (server.isEmpty() || !QFileInfo::exists(QStringLiteral("/proc/") + server))
            QProcess::execute(QStringLiteral("fusermount3"),
                              {QStringLiteral("-u"), QStringLiteral("-z"), QFile::decodeName(fields[1])});
    }
}

// Ends the benchmark after `bound` if quitting hangs, with the mount's server killed and the mount
// gone, and says so.
void armQuitGuard(std::chrono::milliseconds bound, qint64 daemonID, const QString& mountPoint)
{
    const QByteArray unmount = "fusermount3 -u -z '" + QFile::encodeName(mountPoint) + "'";
    std::thread([bound, daemonID, unmount] {
        std::this_thread::sleep_for(bound);
        std::printf("quit with the mount still silent: did not end within %lld ms\n",
                    static_cast<long long>(bound.count()));
        if (daemonID > 0)
            ::kill(pid_t(daemonID), SIGKILL);
        const int status = std::system(unmount.constData());
        static_cast<void>(status);
        std::fflush(stdout);
        ::_exit(1);
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    // Each line as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/responsiveness-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    clearStaleMounts();
    isolateUserFolders(scratch.filePath(QStringLiteral("home")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaplume"));
    const QStringList args = app->arguments();
    const int largest = args.size() > 1 ? args[1].toInt() : 100000;
    const QString only = args.size() > 2 ? args[2] : QString();
    const int turns = args.size() > 3 ? std::max(1, args[3].toInt()) : 5;
    if (const int traceMs = qEnvironmentVariableIntValue("TESSAPLUME_STALL_TRACE"); traceMs > 0)
        startStallTracer(traceMs);

    const QString mountPoint = scratch.filePath(QStringLiteral("mnt"));
    std::unique_ptr<QProcess> daemon;
    QElapsedTimer clock;
    {
        Bench bench(scratch.path());
        if (only != QLatin1String("load") && only != QLatin1String("open")) {
            bench.selectAllAndOpenTheMenu(10000);
            if (largest != 10000)
                bench.selectAllAndOpenTheMenu(largest);
        }
        if (only != QLatin1String("selection")) {
            bench.openLargeFolder(largest, turns);
            bench.openLargeFolder(largest * 10, turns);
        }
        if (only != QLatin1String("selection") && only != QLatin1String("open")) {
            bench.deleteImmediately(10000);
            if (largest != 10000)
                bench.deleteImmediately(largest);
        }
        if (only.isEmpty()) {
            bench.getInfoOnMany(1000);
            bench.inspectorOnFifoThenJpeg();
            daemon = bench.hungMount(mountPoint);
            // Quitting while the mount is still silent: the window goes, then the application
            // object, whose pools wait a bounded time; the process must still end.
            armQuitGuard(std::chrono::seconds(20), daemon ? daemon->processId() : 0, mountPoint);
        }
        clock.start();
    }
    const qint64 daemonID = daemon ? daemon->processId() : 0;
    app.reset();
    BenchReport::step("quit with the mount still silent", clock.elapsed(),
                      daemon ? QString() : QStringLiteral("(no mount)"));
    if (daemonID > 0) {
        // Without an application object left, plainly: the daemon ends, the mount goes.
        ::kill(pid_t(daemonID), SIGKILL);
        (void)daemon.release();
        const QByteArray unmount = "fusermount3 -u -z '" + QFile::encodeName(mountPoint) + "'";
        const int status = std::system(unmount.constData());
        static_cast<void>(status);
    }
    return 0;
}
