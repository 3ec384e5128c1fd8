#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/QuickLook/ViewModels/QuickLookController.h"
#include "Features/QuickLook/Views/QuickLookPanelWindow.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Support/AppStateTest.h"
#include "Support/DesktopStandIns.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Receives what the app hands to Qt's desktop services, which start nothing offscreen: addresses
// for the browser, files to open.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void open(const QUrl&) { ++opened; }
};

// Commands whose effect no test window can show, with the reason.
const QHash<QString, const char*> exempt{
    {QStringLiteral("menu.file/menu.quit"), "ends the process (MainWindowQuitTests)"},
    {QStringLiteral("menu.file/menu.new_window"),
     "brings the one window to the front, where the walk's window is already "
     "(MainWindowCompareTest)"},
};

// Commands that act only in a state the neutral window does not have: what to set up first.
enum class Precondition { none, history, secondTab, clipboard, undoStep, redoStep, changedFolder };

Precondition preconditionFor(const QString& id)
{
    const QString command = id.section(u'/', 1);
    static const QHash<QString, Precondition> setups{
        {QStringLiteral("menu.go_forward"), Precondition::history},
        {QStringLiteral("toolbar.forward"), Precondition::history},
        {QStringLiteral("menu.close_tab"), Precondition::secondTab},
        {QStringLiteral("menu.previous_tab"), Precondition::secondTab},
        {QStringLiteral("menu.next_tab"), Precondition::secondTab},
        {QStringLiteral("filelist.menu.paste"), Precondition::clipboard},
        {QStringLiteral("menu.paste_move"), Precondition::clipboard},
        {QStringLiteral("toolbar.paste"), Precondition::clipboard},
        {QStringLiteral("menu.undo"), Precondition::undoStep},
        {QStringLiteral("toolbar.undo"), Precondition::undoStep},
        {QStringLiteral("menu.redo"), Precondition::redoStep},
        // Nothing on disk differs from the listing until something changes behind its back.
        {QStringLiteral("menu.reload"), Precondition::changedFolder},
    };
    return setups.value(command, Precondition::none);
}

// A command's name in the walk: its menu or "toolbar", then its title key (an entry that lists
// the user's things, a workspace, by its text).
QString idOf(const QString& where, const QAction* action)
{
    return where + u'/' + (action->objectName().isEmpty() ? action->text() : action->objectName());
}

void collect(const QMenu& menu, const QString& where, QList<std::pair<QString, QAction*>>& into)
{
    for (QAction* action : menu.actions()) {
        if (const QMenu* submenu = action->menu())
            collect(*submenu, where, into);
        else if (!action->isSeparator())
            into.append({idOf(where, action), action});
    }
}

// Every command of the window's menu bar and toolbar, by name.
QList<std::pair<QString, QAction*>> commandsOf(MainWindow& window)
{
    QList<std::pair<QString, QAction*>> found;
    for (QAction* top : window.menuBar()->actions())
        if (const QMenu* menu = top->menu())
            collect(*menu, menu->objectName(), found);
    QToolBar* toolBar = window.toolbar().toolBar();
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator())
            continue;
        // A button of its own is named by its widget.
        if (qobject_cast<QWidgetAction*>(action))
            found.append(
                {QStringLiteral("toolbar/") + toolBar->widgetForAction(action)->objectName(),
                 action});
        else
            found.append({idOf(QStringLiteral("toolbar"), action), action});
    }
    return found;
}

// The one selected item and its neighbours; every command starts from the same state.
class CommandWalkTest : public AppStateTest {
protected:
    void SetUp() override
    {
        AppRuntime::setTransferCenter(&center);
        QuickLookController::shared().setPanel(&quickLook);
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
        WorkspaceOpener::setHandler([this](const QUrl&) {
            ++desktop.opened;
            return true;
        });
        NotificationCenter::defaultCenter().addObserver(
            NotificationName::tessaplumeCheckForUpdates, &desktop,
            [this](const Notification&) { ++updateChecks; });
        // Every dialog a command opens is answered (cancelled) and counted, also one that runs
        // its own event loop.
        answerer.setInterval(20);
        QObject::connect(&answerer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++dialogsAnswered;
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        answerer.start();
    }

    void TearDown() override
    {
        closeWindow();
        answerer.stop();
        for (const char* scheme : {"https", "http", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        WorkspaceOpener::setHandler({});
        QuickLookController::shared().setPanel(nullptr);
        AppRuntime::setTransferCenter(nullptr);
    }

    FileListViewModel& model() const
    {
        return *qobject_cast<FileListViewModel*>(window->coordinator().activeTab()->viewModel());
    }

    QString listing() const { return dir->filePath(QStringLiteral("listing")); }

    // A fresh app state and main window: the fixture folder in the left panel, reached from the
    // home folder, with "alpha.txt" selected (unless the walk selects nothing) and the keyboard
    // in its table.
    void openWindow()
    {
        closeWindow();
        ASSERT_NO_FATAL_FAILURE(openAppState());
        TestSupport::writeFile(listing() + QStringLiteral("/alpha.txt"), "a");
        TestSupport::writeFile(listing() + QStringLiteral("/Folder/inner.txt"), "i");
        TestSupport::writeFile(dir->filePath(QStringLiteral("elsewhere/source.txt")), "s");
        QGuiApplication::clipboard()->clear();
        settingsWrites = 0;
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        QObject::connect(defaults.get(), &UserDefaults::changed, window.get(),
                         [this] { ++settingsWrites; });
        window->resize(1400, 900);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        NavigationCoordinator& coordinator = window->coordinator();
        coordinator.setActivePanel(PanelID::left);
        coordinator.navigate(QUrl::fromLocalFile(listing()), PanelID::left);
        const QUrl alpha = QUrl::fromLocalFile(listing() + QStringLiteral("/alpha.txt"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model().item(alpha) && !model().isLoading() && table(); }, 20000));
        if (selectsItem)
            model().setSelectedItemIDs({alpha});
        table()->setFocus();
        ASSERT_NO_FATAL_FAILURE(waitUntilQuiet());
        neutral = state();
        reusable = true;
    }

    // The window as the last command left it when that is the neutral one again once its
    // popups and dialogs are closed and the clipboard is empty; a fresh window otherwise.
    void useNeutralWindow()
    {
        if (window && reusable && table()) {
            closeOthers();
            QGuiApplication::clipboard()->clear();
            table()->setFocus();
            ASSERT_NO_FATAL_FAILURE(waitUntilQuiet());
            if (state() == neutral && QApplication::focusWidget() == table())
                return;
        }
        ASSERT_NO_FATAL_FAILURE(openWindow());
    }

    void closeWindow()
    {
        if (!window)
            return;
        closeOthers();
        EXPECT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, 20000))
            << "a command's job never ended";
        window.reset();
        QApplication::processEvents();
    }

    // Closes every popup, dialog and window but the main window.
    void closeOthers()
    {
        for (int round = 0; round < 10; ++round) {
            bool closed = false;
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                closed = true;
            }
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                closed = true;
            }
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget != window.get() && widget->isVisible()) {
                    widget->close();
                    closed = true;
                }
            }
            QApplication::processEvents();
            if (!closed)
                return;
        }
    }

    FileTableView* table() const
    {
        for (FileTableView* view : window->findChildren<FileTableView*>())
            if (view->isVisibleTo(window.get()))
                return view;
        return nullptr;
    }

    static QStringList entriesUnder(const QString& folder)
    {
        QStringList found;
        QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext())
            found << entries.next().mid(folder.size());
        found.sort();
        return found;
    }

    // Everything a command could change that a user would notice, as one text.
    QString fingerprint() const
    {
        return state() + u'\n' + counters();
    }

    // What the user has besides the marks a command leaves in passing (addresses and files handed
    // to the desktop, what its programs were asked to show or start, settings written, dialogs
    // answered).
    QString counters() const
    {
        return QStringList{QString::number(desktop.opened),
                           QString::number(DesktopStandIns::requests().size()),
                           QString::number(updateChecks),
                           QString::number(settingsWrites), QString::number(dialogsAnswered)}
            .join(u',');
    }

    QString state() const
    {
        QStringList parts;
        const NavigationCoordinator& coordinator = window->coordinator();
        parts << QString::number(int(coordinator.activePanel()))
              << QString::number(int(window->paneMode()));
        for (PanelID panel : allPanelIDs) {
            parts << QString::number(coordinator.tabs(panel).size());
            if (const TabStatePtr tab = coordinator.activeTab(panel))
                parts << tab->history().current.toString() << QString::number(int(tab->viewMode()))
                      << QString::number(tab->history().back.size());
        }
        const FileListViewModel& shown = model();
        QStringList selected;
        for (const QUrl& url : shown.selectedItemIDs())
            selected << url.fileName();
        selected.sort();
        QStringList items;
        for (const FileItem& item : shown.displayItems())
            items << item.url().fileName();
        parts << selected.join(u',') << items.join(u',') << QString::number(shown.showHiddenFiles())
              << QString::number(shown.search().isActive())
              << QString::number(shown.renamingItemID().has_value())
              << QString::number(shown.pendingDeleteImmediately().has_value())
              << QString::number(shown.pendingLaunch().has_value())
              << shown.errorMessage().value_or(QString());
        parts << QString::number(window->sidebarColumn()->isVisible())
              << QString::number(window->rightSidebar()->isVisible())
              << QString::number(window->isDeckBandShown())
              << QString::number(window->undoStack().count())
              << QString::number(window->undoStack().index());
        parts << entriesUnder(listing()) << entriesUnder(FreedesktopTrash().homeTrashPath());
        if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData())
            for (const QString& format : clip->formats())
                parts << format << QString::number(qHash(clip->data(format)));
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != window.get() && widget->isVisible())
                parts << QString::fromLatin1(widget->metaObject()->className());
        parts << QString::number(workspaces->workspaces().size())
              << workspaces->activeWorkspaceID().toString();
        return parts.join(u'\n');
    }

    // Waits until the work the window started has ended: no job, both panels listed, the
    // deferred passes that follow a listing or a selection run.
    void waitUntilQuiet()
    {
        const auto quiet = [&] {
            QCoreApplication::sendPostedEvents();
            if (!center.jobs().isEmpty())
                return false;
            for (PanelID panel : allPanelIDs) {
                const TabStatePtr tab = window->coordinator().activeTab(panel);
                const auto* shown = tab ? qobject_cast<FileListViewModel*>(tab->viewModel())
                                        : nullptr;
                if (shown && shown->isLoading())
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(QTest::qWaitFor(quiet, 20000)) << "the window's work never ended";
    }

    // Puts the window where the command has something to act on.
    void prepare(Precondition setup)
    {
        switch (setup) {
        case Precondition::none:
            return;
        case Precondition::history:
            window->coordinator().goBack();
            break;
        case Precondition::secondTab:
            window->coordinator().newTab(QUrl::fromLocalFile(dir->filePath("elsewhere")),
                                         PanelID::left);
            break;
        case Precondition::clipboard:
            FilePasteboardService::shared().copy(
                {QUrl::fromLocalFile(dir->filePath("elsewhere/source.txt"))});
            break;
        case Precondition::undoStep: {
            QFuture<void> linked =
                model().createSymbolicLink({QUrl::fromLocalFile(listing() + "/alpha.txt")});
            ASSERT_TRUE(QTest::qWaitFor([&] { return linked.isFinished(); }, 20000));
            break;
        }
        case Precondition::redoStep:
            window->deck().addURL(QUrl::fromLocalFile(listing()), nullptr);
            window->undoStack().undo();
            break;
        case Precondition::changedFolder:
            model().stopMonitoring();
            TestSupport::writeFile(listing() + QStringLiteral("/arrived.txt"), "n");
            break;
        }
        ASSERT_NO_FATAL_FAILURE(waitUntilQuiet());
    }

    // Chooses the command as a user would: a toolbar button of its own is clicked.
    void choose(QAction* action)
    {
        auto* button =
            qobject_cast<QAbstractButton*>(window->toolbar().toolBar()->widgetForAction(action));
        if (qobject_cast<QWidgetAction*>(action) && button)
            button->click();
        else
            action->trigger();
    }

    // Walks the commands of one menu (its object name) or of the toolbar ("toolbar").
    void walk(const QString& where)
    {
        ASSERT_NO_FATAL_FAILURE(openWindow());
        QStringList ids;
        for (const auto& [id, action] : commandsOf(*window))
            if (id.section(u'/', 0, 0) == where)
                ids << id;
        ASSERT_FALSE(ids.isEmpty()) << where.toStdString();
        QStringList dead;
        for (const QString& id : std::as_const(ids)) {
            if (exempt.contains(id))
                continue;
            const Precondition setup = preconditionFor(id);
            // In the neutral window first: enabled means it acts there.
            if (setup != Precondition::changedFolder)
                check(id, Precondition::none, dead);
            if (setup != Precondition::none)
                check(id, setup, dead);
        }
        EXPECT_TRUE(dead.isEmpty()) << "commands that are enabled but do nothing:\n"
                                    << dead.join(u'\n').toStdString();
    }

    void check(const QString& id, Precondition setup, QStringList& dead)
    {
        ASSERT_NO_FATAL_FAILURE(useNeutralWindow());
        // A set-up state, or settings the command wrote, is not the neutral window any more.
        reusable = setup == Precondition::none;
        const int writesBefore = settingsWrites;
        ASSERT_NO_FATAL_FAILURE(prepare(setup));
        QAction* action = nullptr;
        for (const auto& [name, candidate] : commandsOf(*window))
            if (name == id)
                action = candidate;
        if (!action) {
            dead << id + QStringLiteral(" (gone)");
            return;
        }
        if (!action->isEnabled() || !action->isVisible()) {
            if (setup != Precondition::none)
                dead << id + QStringLiteral(" (still disabled where it can act)");
            return;
        }
        // Choosing the choice already made changes nothing, rightly.
        if (action->isChecked() && action->actionGroup() && action->actionGroup()->isExclusive())
            return;
        const QString before = fingerprint();
        choose(action);
        // Only a command that does nothing waits the whole time; a started program may be slow
        // to leave its record on a loaded machine.
        if (!QTest::qWaitFor([&] { return fingerprint() != before; }, 20000))
            dead << id + (setup == Precondition::none ? QString() : QStringLiteral(" (set up)"));
        reusable = reusable && settingsWrites == writesBefore;
    }

    QuickLookPanelWindow quickLook;
    DesktopRecorder desktop;
    QTimer answerer;
    std::unique_ptr<MainWindow> window;
    // The state of a fresh window, and whether the last command may have left it.
    QString neutral;
    bool reusable = false;
    bool selectsItem = true;
    int updateChecks = 0;
    int settingsWrites = 0;
    int dialogsAnswered = 0;
};

} // namespace

// Every enabled command of the real menus and toolbar does something a user can see; a command
// that can do nothing in the window's state is disabled. One test per menu keeps each short.
TEST_F(CommandWalkTest, FileMenu)
{
    walk(QStringLiteral("menu.file"));
}
TEST_F(CommandWalkTest, EditMenu)
{
    walk(QStringLiteral("menu.edit"));
}
TEST_F(CommandWalkTest, ViewMenu)
{
    walk(QStringLiteral("menu.view"));
}
TEST_F(CommandWalkTest, GoMenu)
{
    walk(QStringLiteral("menu.go"));
}
TEST_F(CommandWalkTest, WorkspaceMenu)
{
    walk(QStringLiteral("menu.workspace"));
}
TEST_F(CommandWalkTest, HelpMenu)
{
    walk(QStringLiteral("menu.help_menu"));
}
TEST_F(CommandWalkTest, Toolbar)
{
    walk(QStringLiteral("toolbar"));
}

// With nothing selected, the commands for the selection have nothing to act on.
TEST_F(CommandWalkTest, FileMenuWithNothingSelected)
{
    selectsItem = false;
    walk(QStringLiteral("menu.file"));
}

TEST_F(CommandWalkTest, EditMenuWithNothingSelected)
{
    selectsItem = false;
    walk(QStringLiteral("menu.edit"));
}

TEST_F(CommandWalkTest, ToolbarWithNothingSelected)
{
    selectsItem = false;
    walk(QStringLiteral("toolbar"));
}

#include "MainWindowCommandWalkTests.moc"
