/*
 * Runs the commands of a real main window's menu bar one after another and checks that each
 * enabled one leaves a visible trace. The fixture builds the services on a scratch folder and
 * turns browser openings, desktop openings and update checks into counters. For every command the
 * test resets the window, arranges something to act on, takes a fingerprint as text, triggers the
 * command and waits for the text to differ. One window serves the whole walk, so the reset has to
 * undo what the command before it left behind. Names without an effect are gathered and reported
 * together at the end.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/FilePasteboardService.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// Receives the addresses the app hands to the browser.
class URLRecorder : public QObject {
    Q_OBJECT
public:
    int opened = 0;
public slots:
    // QDesktopServices calls this by its name through the meta-object, so it has to stay a slot
    // called open that takes a QUrl.
    void open(const QUrl&) { ++opened; }
};

// The window is a local of the test body, so it is destroyed before TearDown clears the shared
// transfer center and before the stores it was given go away with the fixture.
class MenuBarWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppStartup::prepareServices();
        AppRuntime::setTransferCenter(&center);
        dir = TestSupport::makeScratchDir();
        QString failure;
        store = AppStartup::openObjectStore(dir->filePath("Tessaplume.sqlite"), failure);
        // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs, so
        // TearDown may rely on nothing that is set up below this point.
        ASSERT_TRUE(store) << failure.toStdString();
        defaults = std::make_unique<UserDefaults>(dir->filePath("defaults.json"));
        workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
        TestSupport::writeFile(dir->filePath("elsewhere/source.txt"), "s");
        // The handlers hold for the whole process. With them in place an opened address raises
        // browser.opened instead of starting a program, and that count is part of the fingerprint.
        for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("file")})
            QDesktopServices::setUrlHandler(scheme, &browser, "open");
        WorkspaceOpener::setHandler([this](const QUrl&) {
            ++desktopOpens;
            return true;
        });
        NotificationCenter::defaultCenter().addObserver(
            NotificationName::tessaplumeCheckForUpdates, &browser,
            [this](const Notification&) { ++updateChecks; });
    }

    void TearDown() override
    {
        // The handlers point at browser, a member of this fixture, so they have to be removed
        // before it is destroyed.
        for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("file")})
            QDesktopServices::unsetUrlHandler(scheme);
        WorkspaceOpener::setHandler({});
        AppRuntime::setTransferCenter(nullptr);
    }

    // The cast result is dereferenced as it is, so this may be called only while the active tab
    // shows a file list.
    FileListViewModel& model(MainWindow& window) const
    {
        return *qobject_cast<FileListViewModel*>(window.coordinator().activeTab()->viewModel());
    }

    // Everything a command could change that a user would see, as one text.
    QString fingerprint(MainWindow& window)
    {
        QStringList parts;
        NavigationCoordinator& coordinator = window.coordinator();
        parts << QString::number(int(coordinator.activePanel()));
        for (PanelID panel : allPanelIDs) {
            parts << QString::number(coordinator.tabs(panel).size());
            if (const TabStatePtr tab = coordinator.activeTab(panel))
                parts << tab->history().current.toString() << QString::number(int(tab->viewMode()));
        }
        FileListViewModel& shown = model(window);
        QStringList selected;
        for (const QUrl& url : shown.selectedItemIDs())
            selected << url.toString();
        // The selection is a set without a fixed order. Unsorted, the same selection could give
        // two different texts and pass for an effect.
        selected.sort();
        parts << selected << QString::number(shown.showHiddenFiles())
              << QString::number(shown.search().isActive())
              << QString::number(shown.renamingItemID().has_value())
              << QString::number(shown.pendingDeleteImmediately().has_value());
        parts << QString::number(window.sidebarColumn()->isVisible())
              << QString::number(window.rightSidebar()->isVisible())
              << QString::number(window.isDeckBandShown())
              << QString::number(window.undoStack().index());
        // Only names are listed: a file added, removed or renamed changes the text, a file whose
        // contents alone change does not.
        parts << QDir(dir->filePath("listing"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (const QMimeData* clip = QGuiApplication::clipboard()->mimeData()) {
            for (const QString& format : clip->formats())
                parts << format << QString::number(qHash(clip->data(format)));
        }
        // A dialog counts through its class name. The main window is left out because it is there
        // before and after every command.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &window && widget->isVisible())
                parts << QString::fromLatin1(widget->metaObject()->className());
        parts << QString::number(browser.opened) << QString::number(desktopOpens)
              << QString::number(updateChecks) << QString::number(workspaces->workspaces().size())
              << workspaces->activeWorkspaceID().toString();
        return parts.join(u'\n');
    }

    // The same starting point for every command: the fixture folder in the left panel with
    // one item selected, no other window open.
    void reset(MainWindow& window, const QString& selected)
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != &window && widget->isVisible())
                widget->close();
        QApplication::processEvents();
        // Written again each time because an earlier command may have trashed, renamed or deleted
        // the items.
        TestSupport::writeFile(dir->filePath("listing/alpha.txt"), "x");
        QDir().mkpath(dir->filePath("listing/Folder"));
        NavigationCoordinator& coordinator = window.coordinator();
        coordinator.setActivePanel(PanelID::left);
        coordinator.navigate(QUrl::fromLocalFile(dir->filePath("listing")), PanelID::left);
        FileListViewModel& shown = model(window);
        if (shown.search().isActive())
            shown.closeSearch();
        if (shown.renamingItemID())
            shown.setRenamingItemID(std::nullopt);
        // A text field with the focus would take the next command for itself.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        shown.reload();
        // The selection waits until the reloaded listing holds the item, since the reload finishes
        // later than the call.
        const QUrl item = QUrl::fromLocalFile(dir->filePath("listing/") + selected);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.item(item).has_value(); }, 10000));
        shown.setSelectedItemIDs({item});
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<WorkspaceStore> workspaces;
    TransferCenter center;
    URLRecorder browser;
    int desktopOpens = 0;
    int updateChecks = 0;
};

// Walks the submenus depth first and keeps menu order. A menu of New, a submenu with A and B, a
// separator and Close gives New, A, B, Close: the separator and the submenu's own title are left
// out.
QList<QAction*> commandsOf(QMenu* menu)
{
    QList<QAction*> found;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        if (action->menu())
            found << commandsOf(action->menu());
        else
            found << action;
    }
    return found;
}

} // namespace

// Every enabled command of the real menu bar does something a user can see; a command that can
// do nothing must be disabled.
TEST_F(MenuBarWalkTest, EveryEnabledMenuCommandHasAnEffect)
{
    MainWindow window(MainWindow::Services{*store, *workspaces, center, *defaults});
    window.resize(1400, 900);
    window.show();
    QList<QAction*> commands;
    for (QAction* top : window.menuBar()->actions())
        if (top->menu())
            commands << commandsOf(top->menu());
    // Guards the walk itself: with few or no commands found, the loop below would pass without
    // having tested much.
    ASSERT_GT(commands.size(), 30);

    QStringList dead;
    for (QAction* action : std::as_const(commands)) {
        // Choosing the already chosen entry of a group of choices changes nothing, rightly.
        if (!action->isEnabled() || !action->isVisible()
            || (action->isCheckable() && action->isChecked()))
            continue;
        // The object name is preferred because the cases below compare against it; a command
        // without one is reported by its text.
        const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
        reset(window, name == QStringLiteral("filelist.menu.open") ? QStringLiteral("Folder")
                                                                   : QStringLiteral("alpha.txt"));
        NavigationCoordinator& coordinator = window.coordinator();
        // What each command needs in order to have something to act on.
        if (name == QStringLiteral("menu.go_forward"))
            coordinator.goBack();
        // The second tab shows another folder, so closing it or switching tabs changes the tab
        // count or the current location in the fingerprint.
        if (name == QStringLiteral("menu.close_tab") || name.endsWith(QStringLiteral("_tab")))
            coordinator.newTab(QUrl::fromLocalFile(dir->filePath("elsewhere")), PanelID::left);
        // Starts from the other mode, so that the command has something to change: view_as_list
        // begins in icon mode, the others begin in list mode.
        if (name.startsWith(QStringLiteral("menu.view_as_")))
            coordinator.activeTab()->setViewMode(name.endsWith(QStringLiteral("list"))
                                                     ? FileListViewMode::icon
                                                     : FileListViewMode::list);
        // The copied file lies outside the listing, so pasting it adds the new name source.txt
        // there.
        if (name.contains(QStringLiteral("paste")))
            FilePasteboardService::shared().copy(
                {QUrl::fromLocalFile(dir->filePath("elsewhere/source.txt"))});
        // Creating a link gives the undo stack a step to take back. The wait matters: a link that
        // appeared after the fingerprint was taken would pass for an effect of Undo.
        if (name == QStringLiteral("menu.undo")) {
            QFuture<void> linked = model(window).createSymbolicLink(
                {QUrl::fromLocalFile(dir->filePath("listing/alpha.txt"))});
            ASSERT_TRUE(QTest::qWaitFor([&] { return linked.isFinished(); }, 10000));
        }
        // Lets late work from the reset settle, because a change that arrived after the
        // fingerprint would be credited to the command.
        QTest::qWait(50);
        const QString before = fingerprint(window);
        action->trigger();
        // Polls until the text differs, so a quick command costs little and one without an effect
        // costs the full 3 seconds. Collecting the name instead of stopping lets one run report
        // them all.
        if (!QTest::qWaitFor([&] { return fingerprint(window) != before; }, 3000))
            dead << name;
    }
    EXPECT_TRUE(dead.isEmpty()) << "enabled commands without an effect:\n"
                                << dead.join(u'\n').toStdString();
}

#include "MenuBarWalkTests.moc"
