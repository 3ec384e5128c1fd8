/*
 * Drives a real main window over the stores of a temporary app state and checks what the user
 * would see and what lands on disk. The fixture writes a small folder that showWindow() opens in
 * the panels; the tests then act through the navigation coordinator, posted notifications, menu
 * actions or a panel's model. Work that ends later is awaited with QTest::qWaitFor, which keeps
 * the event loop running. Tests that run file jobs first hand the fixture's transfer centre to
 * AppRuntime and take it back at the end, because that pointer is shared by the whole process.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "App/MainWindowURLActions.h"
#include "Common/UI/URLActionConfirmDialog.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/HomeAccessManager.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/URLActionHandler.h"
#include "Common/Utilities/WindowCommandRouter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/RemoteConnection.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileListView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/Panes/Views/PaneLayoutView.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/Views/RemoteFileListView.h"
#include "Features/RemoteBrowser/Views/RemoteTabView.h"
#include "Features/PathBar/Views/GoToFolderSheet.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/Transfers/Views/ConflictResolutionView.h"
#include "Features/Transfers/Views/TransferSummaryView.h"
#include "Infrastructure/Persistence/BackgroundImageStore.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/FileChooserDriver.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QApplication>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Fixture for a window whose panels show one known folder, listing/, with exactly four entries:
// three files and the folder "Folder". Row and item counts in the tests are multiples of that
// four, so a new entry here changes them too.
class MainWindowTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper leaves that helper only. The wrapper ends SetUp() as
        // well, so nothing below runs on stores that were not opened.
        ASSERT_NO_FATAL_FAILURE(openAppState());
        for (const char* name : {"alpha.txt", "beta.pdf", "gamma.png"})
            TestSupport::writeFile(dir->filePath(QStringLiteral("listing/") + name), "x");
        QDir().mkpath(dir->filePath("listing/Folder"));
    }

    // Shows the window, points every panel at the fixture folder and waits for the listings.
    std::unique_ptr<MainWindow> showWindow()
    {
        auto window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        // Navigation is only started here. A test that reads rows or items has to wait for them
        // itself, as the listings may arrive later; the tab's history names the folder without
        // that wait.
        for (PanelID panel : allPanelIDs)
            window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")), panel);
        return window;
    }

    // Adds up the model rows of the file tables that are not hidden inside the window.
    // isVisibleTo() asks about the chain of parents up to the window, so tables of panels outside
    // the current layout do not count. Two panels on the fixture folder give 2 * 4 = 8.
    static int rowsShown(MainWindow& window)
    {
        int shown = 0;
        for (FileTableView* table : window.findChildren<FileTableView*>()) {
            if (table->isVisibleTo(&window))
                shown += table->tableModel().rowCount();
        }
        return shown;
    }

    // Renders the window to a PNG kept with the test results; fails when the picture is blank.
    static void screenshot(MainWindow& window, const QString& name)
    {
        const QImage image = window.grab().toImage();
        const QString folder = TestSupport::artifactsFolder();
        ASSERT_TRUE(image.save(folder + u'/' + name));
        QSet<QRgb> colours;
        // Every seventh pixel of every seventh line is enough to tell a drawn window from a blank
        // one: a picture of 1400 × 900 gives 200 × 129 samples. An empty window would yield a
        // handful of colours, so more than 8 distinct ones are asked for.
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        }
        EXPECT_GT(colours.size(), 8) << name.toStdString() << " rendered almost uniform";
    }

    // What openUnreachableRemoteTab() hands back. Both pointers are borrowed: the connection was
    // given to the store's context, the panel belongs to the window, so neither may be used after
    // its owner has gone.
    struct OpenedRemoteTab {
        RemoteConnection* connection = nullptr;
        FileListView* panel = nullptr; // null when it never showed the remote tab
    };

    // A saved connection to a server that is not there, opened twice from the menu's notice (the
    // second reuses the tab) in the left panel, whose view then shows the tab's connection failure.
    OpenedRemoteTab openUnreachableRemoteTab(MainWindow& window)
    {
        const QUuid id = QUuid::createUuid();
        // insert() takes the object over and returns a plain pointer to it. The notifications
        // below carry nothing but the id, so the connection is stored and saved before the first
        // one is posted.
        auto* connection = store->mainContext().insert(std::make_unique<RemoteConnection>(
            id, "Nowhere", "sftp", "127.0.0.1", 1, "me", "account", std::nullopt, std::nullopt,
            std::nullopt, 0, QDateTime::currentDateTimeUtc(), std::nullopt, std::nullopt,
            std::nullopt));
        store->mainContext().save();
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenRemoteConnection,
                                                 id);
        NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenRemoteConnection,
                                                 id);
        FileListView* panel = nullptr;
        for (auto* view : window.findChildren<FileListView*>())
            if (view->panel() == PanelID::left)
                panel = view;
        // The helper returns a value, so it cannot use ASSERT_TRUE. A panel that never shows the
        // remote tab is reported as null instead, and callers must check it before use.
        if (panel && !QTest::qWaitFor([&] { return panel->remoteTabView() != nullptr; }))
            panel = nullptr;
        return {connection, panel};
    }
};

} // namespace

// Goes from two panels to six and then through every layout, checking the number of rows shown and
// the folder each visible panel stands on.
TEST_F(MainWindowTest, StartsWithTheWindowSizeAndEveryLayoutShowsListings)
{
    auto window = showWindow();
    // 900 × 600 where the screen has room for it; the test's screen has not (see
    // MainWindowScreenFitTest).
    EXPECT_EQ(window->minimumSize().expandedTo(QSize(900, 600)), QSize(900, 600));

    window->setPaneMode(PaneStartupMode::dual);
    // The total has to be exactly 8: fewer means that a listing is still on its way, more that a
    // panel outside the dual layout is still shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsShown(*window) == 2 * 4; }, 10000));
    screenshot(*window, QStringLiteral("main-window-dual.png"));

    window->setPaneMode(PaneStartupMode::sixPanel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsShown(*window) == 6 * 4; }, 10000));
    screenshot(*window, QStringLiteral("main-window-six-panel.png"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("listing"));

    // Switching through every layout keeps each panel's tab and folder.
    for (PaneStartupMode mode : allPaneStartupModes) {
        window->setPaneMode(mode);
        // Only the panels of the mode are asked. The history is compared at once, without waiting
        // for rows, since it names the folder whether or not the listing has been read again.
        for (PanelID panel : PaneStartupModes::visiblePanels(mode)) {
            EXPECT_EQ(window->coordinator().activeTab(panel)->history().current,
                      QUrl::fromLocalFile(dir->filePath("listing")));
        }
    }
}

// The deck's "Add Files and Folders…" picker opens at the folder the active panel shows, and
// adds files and folders of any name together.
TEST_F(MainWindowTest, TheDecksAddPickerOpensAtTheFolderShown)
{
    auto window = showWindow();
    const QString shown = dir->filePath("listing/Folder");
    const QByteArray folder = ByteNames::bytes(shown) + "/Mappe\xE9";
    // The byte E9 alone is not valid UTF-8, so the folder is made with the system call on raw
    // bytes; a name passed through QDir would be encoded to different bytes.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = ByteNames::bytes(shown) + "/datei\xE9.txt";
    // The temporary folder's own removal cannot reach such names. The guard stands before the file
    // is written, so a failed assertion further down still cleans up.
    const auto cleanUp = qScopeGuard([&] {
        ByteNames::removeTree(folder);
        ByteNames::removeTree(file);
    });
    ASSERT_TRUE(ByteNames::writeRaw(file, "x"));
    window->coordinator().setActivePanel(PanelID::left);
    window->coordinator().navigate(QUrl::fromLocalFile(shown), PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeURL() == QUrl::fromLocalFile(shown); }));
    auto* deck = window->findChild<DeckView*>();
    ASSERT_TRUE(deck && deck->addButton()->menu());
    // The menu entry is found by its translated text. If no entry carries that text, the pointer
    // stays null and the assertion below stops the test before it is triggered.
    QAction* add = nullptr;
    for (QAction* action : deck->addButton()->menu()->actions())
        if (action->text() == L10n::text("tessaplume.add.open_panel"))
            add = action;
    ASSERT_TRUE(add);
    QString opened;
    // The driver has to exist before the action is triggered: the callback runs while trigger() is
    // still busy with the dialog, which is why ran() and the folder can be checked directly
    // afterwards.
    FileChooserDriver chooser([&](FileChooserDialog& dialog) {
        opened = dialog.folder().toLocalFile();
        EXPECT_TRUE(FileChooserDriver::click(dialog, QStringLiteral("Mappe\\xE9")));
        // Control adds the file to the selection; a plain click would replace the folder chosen
        // just before. Both names are given as the dialog shows them, with the byte E9 written out
        // as the four characters \xE9.
        EXPECT_TRUE(FileChooserDriver::click(dialog, QStringLiteral("datei\\xE9.txt"),
                                             Qt::ControlModifier));
        FileChooserDriver::choose(dialog);
    });
    add->trigger();
    ASSERT_TRUE(chooser.ran());
    EXPECT_EQ(opened, shown);
    // Named as the lists show them; the folder's entry opens the folder of those bytes.
    QStringList added;
    for (const BookmarkNode& node : window->deck().repository().rootNodes()) {
        if (BookmarkItem* item = node.asItem()) {
            added << item->name();
            if (item->name() == QStringLiteral("Mappe\\xE9"))
                window->deck().openInActivePanel(*item);
        }
    }
    EXPECT_EQ(added, QStringList({"Mappe\\xE9", "datei\\xE9.txt"}));
    // The comparison is made on bytes, not on the shown text. It proves that the bookmark led back
    // to the folder with the single byte E9 and not to one whose name literally contains a
    // backslash.
    EXPECT_EQ(ByteNames::bytes(window->coordinator().activeURL().toLocalFile()), folder);
}

// Closes one window and builds a second one from the same workspace file, as a restart would. The
// inner block destroys the first window before the store it works with is replaced.
TEST_F(MainWindowTest, TheLayoutAndTabsComeBackAfterARestart)
{
    {
        auto window = showWindow();
        window->setPaneMode(PaneStartupMode::quad);
        window->coordinator().newTab(QUrl::fromLocalFile(dir->filePath("listing/Folder")),
                                     PanelID::right);
        window->prepareForQuit();
    }
    // Writes may still be under way after the window has gone. Loading the file before they have
    // ended could bring back an older layout.
    workspaces->waitForWrites();
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    MainWindow again(MainWindow::Services{*store, *workspaces, center, *defaults});
    EXPECT_EQ(again.paneMode(), PaneStartupMode::quad);
    // Two tabs: the one showWindow() sent to listing/ and the one added for Folder, which was
    // active at the end. The second window is never shown, so the tabs come from its construction
    // alone.
    EXPECT_EQ(again.coordinator().tabs(PanelID::right).size(), 2);
    EXPECT_EQ(again.coordinator().activeTab(PanelID::right)->history().current,
              QUrl::fromLocalFile(dir->filePath("listing/Folder")));
}

// Checks the Back and Forward buttons against the left panel's history. The panel is made active
// first, because the toolbar follows the active tab and no other.
TEST_F(MainWindowTest, ToolbarFollowsTheActiveTabsHistoryAndLayout)
{
    auto window = showWindow();
    MainWindowToolbar& toolbar = window->toolbar();
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.setActivePanel(PanelID::left);
    coordinator.navigate(QUrl::fromLocalFile(dir->filePath("listing/Folder")), PanelID::left);
    // Folder is now the newest entry, with listing/ behind it: there is a way back and none
    // forward. Going back swaps the roles, so Forward becomes available.
    EXPECT_TRUE(toolbar.backAction()->isEnabled());
    EXPECT_FALSE(toolbar.forwardAction()->isEnabled());
    toolbar.backAction()->trigger();
    EXPECT_EQ(coordinator.activeTab()->history().current,
              QUrl::fromLocalFile(dir->filePath("listing")));
    EXPECT_TRUE(toolbar.forwardAction()->isEnabled());
}

TEST_F(MainWindowTest, ToolbarButtonsHaveIconsOnADesktopWithoutAnIconTheme)
{
    // The theme name is a setting of the whole process, so it is kept and put back at the end. The
    // checks in the loop are EXPECTs, which let the test run on to that last line when an icon is
    // missing.
    const QString desktopTheme = QIcon::themeName();
    QIcon::setThemeName(QString());
    // Called after the theme name was cleared, so that the services are prepared under the same
    // conditions as on a desktop that offers no icons, and before the window builds its toolbar.
    AppStartup::prepareServices();
    auto window = showWindow();
    for (QAction* action : window->toolbar().toolBar()->actions()) {
        if (action->isSeparator() || action->text().isEmpty())
            continue;
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    QIcon::setThemeName(desktopTheme);
}

// Follows one name conflict through both answers: Keep Both with an undo, then Skip with its
// summary. The two alpha.txt files differ in content, "x" in listing/ and "old" in target/, so the
// test can tell which one it finds.
TEST_F(MainWindowTest, CopyBetweenPanelsAsksAboutAConflictAndUndoTakesTheCopyBack)
{
    AppRuntime::setTransferCenter(&center);
    TestSupport::writeFile(dir->filePath("target/alpha.txt"), "old");
    auto window = showWindow();
    window->setPaneMode(PaneStartupMode::dual);
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.navigate(QUrl::fromLocalFile(dir->filePath("target")), PanelID::right);
    auto* left =
        qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::left)->viewModel());
    // A selection is made by URL, so the listing has to hold the file first. Four is the full
    // fixture folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left->items().size() == 4; }, 10000));

    const QUrl alpha = QUrl::fromLocalFile(dir->filePath("listing/alpha.txt"));
    left->setSelectedItemIDs({alpha});
    NotificationCenter& notifications = NotificationCenter::defaultCenter();
    // The boxed panel id is the address of the command: the left panel copies its selection, the
    // right one pastes into target/. The active panel plays no part in this.
    notifications.post(NotificationName::tessaplumeFileCopy,
                       PanelNotificationObject::box(PanelID::left));
    notifications.post(NotificationName::tessaplumeFilePaste,
                       PanelNotificationObject::box(PanelID::right));

    // The name conflict is asked in a sheet over the window; keep both.
    ConflictResolutionView* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The question is created some time after the paste, so it is looked up anew on each
            // pass; a pointer taken before the wait would still be null.
            question = window->findChild<ConflictResolutionView*>();
            return question && question->isVisible();
        },
        10000));
    question->keepBothButton()->click();
    // With alpha.txt taken in target/, the copy that is kept beside it gets the number 2. The file
    // that was there must still read "old".
    const QString copy = dir->filePath("target/alpha (2).txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(copy); }, 10000));
    QFile original(dir->filePath("target/alpha.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), "old");

    // Undo moves the copy to the Trash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, 10000));
    // The copy can be seen on disk before its job has left the centre. Undo is asked for only when
    // no job remains, so that the finished copy is the step it takes back.
    window->router().performUndo();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(copy); }, 10000));
    EXPECT_TRUE(QFile::exists(dir->filePath("target/alpha.txt")));

    // Pasted again and skipped: the summary says what the user chose, not that it went wrong.
    notifications.post(NotificationName::tessaplumeFilePaste,
                       PanelNotificationObject::box(PanelID::right));
    // No second copy command is needed: the first one's file is still there to paste. After the
    // undo target/ holds only alpha.txt again, so the same conflict returns.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            question = window->findChild<ConflictResolutionView*>();
            return question && question->isVisible();
        },
        10000));
    for (QPushButton* button : question->findChildren<QPushButton*>())
        if (button->text() == L10n::text("conflict.skip"))
            button->click();
    TransferSummaryView* summary = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            summary = window->findChild<TransferSummaryView*>();
            return summary && summary->isVisible();
        },
        10000));
    EXPECT_EQ(summary->content().title, L10n::text("transfer.summary.title.skipped"));
    // Comparing the title with the key alone would also pass if the key had the wrong text. This
    // line pins the English wording.
    EXPECT_EQ(L10n::text("transfer.summary.title.skipped"), QStringLiteral("Skipped"));
    summary->closeButton()->click();
    AppRuntime::setTransferCenter(nullptr);
}

// Replace on a folder conflict, answered in the window's own prompt, puts the folder in place as
// a whole and its old contents in the Trash; Edit › Undo brings them back and takes the copy
// away. A sparse file of the folder arrives with its holes.
TEST_F(MainWindowTest, ReplacingAFolderKeepsTheOldOneInTheTrashForUndo)
{
    AppRuntime::setTransferCenter(&center);
    const QString arriving = dir->filePath("listing/Folder");
    TestSupport::writeFile(arriving + "/new.txt", "new");
    // 50 MiB, or 52,428,800 bytes. The file below gets this length from resize() and only four
    // real bytes in its middle, which leaves nearly all of it as holes.
    constexpr qint64 kSparseSize = qint64(50) << 20;
    {
        QFile sparse(arriving + "/disk.img");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(kSparseSize));
        ASSERT_TRUE(sparse.seek(kSparseSize / 2) && sparse.write("data") == 4);
    }
    const QString replaced = dir->filePath("target/Folder");
    TestSupport::writeFile(replaced + "/only-here.txt", "old");
    // What the test puts in this process's Trash leaves with it, for the tests that count the
    // Trash's items.
    const FreedesktopTrash trash;
    const QString trashFiles = trash.homeTrashPath() + "/files";
    // The names already in the Trash are noted before the copy starts. The guard removes what is
    // not on this list, so items of other tests stay where they are.
    const QStringList trashedBefore =
        QDir(trashFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const auto emptyWhatWasTrashed = qScopeGuard([&] {
        for (const QString& name :
             QDir(trashFiles).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (trashedBefore.contains(name))
                continue;
            const QString item = trashFiles + u'/' + name;
            // A trashed item has a record beside it. It is removed together with the item, as a
            // record left alone would describe something that no longer exists.
            trash.removeRecords(item);
            if (QFileInfo(item).isDir())
                QDir(item).removeRecursively();
            else
                QFile::remove(item);
        }
    });
    auto window = showWindow();
    window->setPaneMode(PaneStartupMode::dual);
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.navigate(QUrl::fromLocalFile(dir->filePath("target")), PanelID::right);
    auto* left =
        qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::left)->viewModel());
    auto* right =
        qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::right)->viewModel());
    // new.txt and disk.img lie inside Folder, so the left panel still counts four entries. The
    // right one shows a single entry, the Folder that is about to be replaced.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return left->items().size() == 4 && right->items().size() == 1; }, 10000));
    // Triggers a menu action by its name once it is enabled, since its state may follow a change
    // of panel, selection or history with a delay. A failed assertion leaves only this lambda, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const auto choose = [&](const char* name) {
        QAction* action = TestSupport::childAction(window->menuBar(), QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return action->isEnabled(); }, 10000)) << name;
        action->trigger();
    };

    // Unlike the posted notifications, a menu command names no panel. The active one decides, so
    // it is switched before Copy and again before Paste.
    coordinator.setActivePanel(PanelID::left);
    left->setSelectedItemIDs({QUrl::fromLocalFile(arriving)});
    ASSERT_NO_FATAL_FAILURE(choose("filelist.menu.copy"));
    coordinator.setActivePanel(PanelID::right);
    ASSERT_NO_FATAL_FAILURE(choose("filelist.menu.paste"));
    QPushButton* replace = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* question = window->findChild<ConflictResolutionView*>();
            if (!question || !question->isVisible())
                return false;
            for (QPushButton* button : question->findChildren<QPushButton*>())
                if (button->text() == L10n::text("conflict.replace"))
                    replace = button;
            return replace != nullptr;
        },
        10000));
    replace->click();
    // Both conditions are needed: a file may be in place while the job is still finishing, and an
    // empty centre alone could mean that the job has not begun.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(replaced + "/new.txt") && center.jobs().isEmpty(); }, 10000));
    // Had the two folders been merged, this file would still be here. Its absence shows that the
    // old folder was exchanged as a whole.
    EXPECT_FALSE(QFile::exists(replaced + "/only-here.txt"));
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(replaced + "/disk.img").constData(), &copied), 0);
    EXPECT_EQ(copied.st_size, kSparseSize);
    // st_blocks counts units of 512 bytes. A copy with its holes filled would take 102,400 of
    // them; the limit of 1 MiB allows fewer than 2,048. The length checked above is the same in
    // both cases.
    EXPECT_LT(qint64(copied.st_blocks) * 512, qint64(1) << 20);
    // The old folder is expected under its plain name, which holds as long as no other item called
    // Folder lies in the Trash.
    const QString trashed = trashFiles + "/Folder";
    QFile kept(trashed + "/only-here.txt");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();

    ASSERT_NO_FATAL_FAILURE(choose("menu.undo"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile back(replaced + "/only-here.txt");
            return back.open(QIODevice::ReadOnly) && back.readAll() == "old"
                   && !QFile::exists(replaced + "/new.txt");
        },
        10000));
    // The source is untouched by the undo: what is taken away is the copy, and the user's own
    // folder stays.
    EXPECT_TRUE(QFile::exists(arriving + "/new.txt"));
    // One step took the whole copy back.
    QAction* undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !undo->isEnabled(); }, 10000));
    AppRuntime::setTransferCenter(nullptr);
}

TEST_F(MainWindowTest, URLActionsAskFirstAndOpenedFoldersNavigateAtOnce)
{
    auto window = showWindow();
    NavigationCoordinator& coordinator = window->coordinator();
    coordinator.setActivePanel(PanelID::left);
    const QString folder = dir->filePath("listing/Folder");

    URLActionHandler::shared().openFolder(QUrl::fromLocalFile(dir->filePath("listing")));
    EXPECT_EQ(coordinator.activeTab()->history().current,
              QUrl::fromLocalFile(dir->filePath("listing")));

    // The path is percent-encoded because it travels as a query value, where characters such as &
    // or % would otherwise change its meaning.
    URLActionHandler::shared().handle(QStringLiteral("tessaplume://open?paths=")
                                      + QString::fromUtf8(QUrl::toPercentEncoding(folder)));
    URLActionConfirmDialog* dialog = window->urlActions().dialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->items()->count(), 1);
    EXPECT_EQ(dialog->items()->item(0)->text(), folder) << "full paths are shown";
    // Checked while the dialog is still open: the tab must not have moved before the Allow button
    // is clicked.
    EXPECT_NE(coordinator.activeTab()->history().current, QUrl::fromLocalFile(folder));
    dialog->allowButton()->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return coordinator.activeTab()->history().current == QUrl::fromLocalFile(folder); },
        10000));
}

// Sends commands and requests to one of two panels and checks that the other one does not react,
// then looks at how a selection and a view mode find their way out of a panel.
TEST_F(MainWindowTest, PanelEventsReachOnlyTheirPanel)
{
    auto window = showWindow();
    window->setPaneMode(PaneStartupMode::dual);
    NavigationCoordinator& coordinator = window->coordinator();
    const QString folder = dir->filePath("listing/Folder");
    auto* leftModel =
        qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::left)->viewModel());
    auto* rightModel =
        qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::right)->viewModel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rightModel->displayItems().isEmpty(); }));

    // Go to folder: only the addressed panel's sheet opens; a folder typed there is shown there.
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeGoToFolder,
                                             PanelNotificationObject::box(PanelID::right));
    ActiveTabView* right = nullptr;
    // The view is recognised by the model it shows, which ties it to the right panel's active tab.
    // The position among the window's children says nothing about the panel.
    for (auto* view : window->findChildren<ActiveTabView*>())
        if (view->model() == rightModel)
            right = view;
    ASSERT_TRUE(right && right->goToFolderSheet());
    for (auto* view : window->findChildren<ActiveTabView*>())
        EXPECT_TRUE(view == right || !view->goToFolderSheet());
    right->goToFolderSheet()->field()->setText(folder);
    right->goToFolderSheet()->submit();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return coordinator.activeTab(PanelID::right)->history().current
                   == QUrl::fromLocalFile(folder);
        },
        20000));

    // The conversion and uninstaller sheets are shown exactly while their requests are set.
    const auto dialogsOf = [right] {
        int shown = 0;
        for (auto* dialog : right->findChildren<QDialog*>())
            shown += dialog->isVisible() ? 1 : 0;
        return shown;
    };
    // The folder sheet used above may still be counted, so the test works with the difference from
    // this starting number, not with a fixed one.
    const int before = dialogsOf();
    rightModel->setPendingImageConvert(FileListViewModel::ImageConvertRequest{
        QUuid::createUuid(), {QUrl::fromLocalFile(dir->filePath("listing/gamma.png"))}});
    EXPECT_EQ(dialogsOf(), before + 1);
    rightModel->setPendingImageConvert(std::nullopt);
    EXPECT_EQ(dialogsOf(), before);
    rightModel->setPendingAppDelete(
        AppDeleterTarget{QUuid::createUuid(), QUrl::fromLocalFile(dir->filePath("listing"))});
    EXPECT_EQ(dialogsOf(), before + 1);
    rightModel->setPendingAppDelete(std::nullopt);
    EXPECT_EQ(dialogsOf(), before);

    // A selection makes its panel active; a view-mode change is stored for the shown folder.
    coordinator.setActivePanel(PanelID::right);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !leftModel->displayItems().isEmpty(); }));
    // The right panel was made active just before, so the change to the left can only come from
    // this selection. The wait above guarantees that first() has an item to return.
    leftModel->setSelectedItemIDs({leftModel->displayItems().first().url()});
    EXPECT_EQ(coordinator.activePanel(), PanelID::left);
    coordinator.activeTab(PanelID::left)->setViewMode(FileListViewMode::icon);
    ASSERT_TRUE(leftModel->preferenceRepository());
    const auto stored = leftModel->loadPreference();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->first, FileListViewMode::icon);
}

// Walks through the parts around the panels: right sidebar, toolbar picture, deck band, active
// panel and title. Later steps build on earlier ones, for instance on the sidebar being hidden
// again, so their order matters.
TEST_F(MainWindowTest, LayoutChromeRightSidebarAndTitle)
{
    auto window = showWindow();
    NavigationCoordinator& coordinator = window->coordinator();

    // The queue command shows the sidebar on the queue, then hides it; from the info tab it
    // switches the shown sidebar to the queue.
    EXPECT_FALSE(window->rightSidebar()->isVisible());
    window->showTransferQueue();
    EXPECT_TRUE(window->rightSidebar()->isVisible());
    EXPECT_EQ(defaults->string("rightSidebarSelectedTab"), QStringLiteral("queue"));
    window->showTransferQueue();
    EXPECT_FALSE(window->rightSidebar()->isVisible());
    // The sidebar is hidden at this point. Writing the two settings brings it back on the info
    // tab, the one case in which the queue command has to switch tabs and not hide the sidebar.
    defaults->set("rightSidebarSelectedTab", QStringLiteral("info"));
    defaults->set("showRightSidebar", true);
    window->showTransferQueue();
    EXPECT_TRUE(window->rightSidebar()->isVisible());
    EXPECT_EQ(defaults->string("rightSidebarSelectedTab"), QStringLiteral("queue"));
    defaults->set("rightSidebarWidth", 900);
    // The width asked for is 900, and the view stops at its limit of 600.
    EXPECT_EQ(window->rightSidebarView()->width(), 600);

    // A stored toolbar picture is drawn behind the toolbar; without one only the colour shows.
    const auto redPixels = [&window] {
        // Counts pure red in a picture of the toolbar, looking at every second pixel in both
        // directions. The count is 0 before the picture is installed, so icons and text do not add
        // to it.
        const QImage shot = window->toolbar().toolBar()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                red += shot.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        return red;
    };
    QImage picture(64, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(dir->filePath("band.png")));
    EXPECT_EQ(redPixels(), 0);
    defaults->set("toolbarBackgroundImageFilename",
                  BackgroundImageStore::toolbar().installImage(
                      QUrl::fromLocalFile(dir->filePath("band.png"))));
    EXPECT_GT(redPixels(), 100);
    defaults->set("toolbarBackgroundImageFilename", QString());
    EXPECT_EQ(redPixels(), 0);

    // The deck band keeps its height rule and its divider stays when it is hidden.
    EXPECT_EQ(window->deckBand()->height(), 31);
    window->setDeckBandShown(false);
    EXPECT_FALSE(window->deckBand()->isVisible());

    // Layout changes keep the active panel visible.
    window->setPaneMode(PaneStartupMode::quad);
    // The bottom right panel exists in the layout of four but not in that of two, so the left one
    // takes over. The bottom left panel is part of both layouts in the next step and therefore
    // stays active.
    coordinator.setActivePanel(PanelID::bottomRight);
    window->setPaneMode(PaneStartupMode::dual);
    EXPECT_EQ(coordinator.activePanel(), PanelID::left);
    window->setPaneMode(PaneStartupMode::quad);
    coordinator.setActivePanel(PanelID::bottomLeft);
    window->setPaneMode(PaneStartupMode::topTwoBottomOne);
    EXPECT_EQ(coordinator.activePanel(), PanelID::bottomLeft);

    // The title: the folder's name; for "/" the volume's name or "/"; an empty override ignored.
    coordinator.setActivePanel(PanelID::left);
    coordinator.setEffectiveTitleOverride(QString());
    EXPECT_EQ(MainWindow::currentFolderDisplayName(coordinator), QStringLiteral("listing"));
    coordinator.navigate(QUrl::fromLocalFile("/"), PanelID::left);
    // The root has no last path component to use as a name, and the volume's name depends on the
    // machine. The test can therefore ask only that the title is not empty.
    EXPECT_FALSE(MainWindow::currentFolderDisplayName(coordinator).isEmpty());
    coordinator.setEffectiveTitleOverride(QStringLiteral("Search"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Search"));
}

TEST_F(MainWindowTest, SavedConnectionsOpenAsRemoteTabsAndDisconnectBackToTheFolder)
{
    auto window = showWindow();
    NavigationCoordinator& coordinator = window->coordinator();
    // Counted before the helper posts its two requests. One tab more, not two, shows that the
    // second request found the tab of the first.
    const int tabsBefore = coordinator.tabs(PanelID::left).size();
    FileListView* panel = openUnreachableRemoteTab(*window).panel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(coordinator.tabs(PanelID::left).size(), tabsBefore + 1) << "the second is reused";
    const TabStatePtr tab = coordinator.activeTab(PanelID::left);
    ASSERT_TRUE(tab && tab->isRemote());

    // Taking the browser away turns the tab back into an ordinary folder tab. The panel exchanges
    // its view afterwards, so the test waits for the folder view before it checks that the remote
    // one is gone.
    tab->setRemoteBrowser(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->activeTabView() != nullptr; }));
    EXPECT_EQ(panel->remoteTabView(), nullptr);
}

// A tab's remote browser can be replaced (a new session in the same tab): the panel then shows a
// view of the new browser, and the view of the old one goes with it.
TEST_F(MainWindowTest, ATabWhoseRemoteBrowserIsReplacedShowsOnlyTheNewOne)
{
    auto window = showWindow();
    NavigationCoordinator& coordinator = window->coordinator();
    const auto [connection, panel] = openUnreachableRemoteTab(*window);
    ASSERT_TRUE(panel);
    const TabStatePtr tab = coordinator.activeTab(PanelID::left);
    ASSERT_TRUE(tab && tab->isRemote());

    // The second round replaces a browser that was itself a replacement, so a panel that follows
    // only the first exchange fails here.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // QPointer becomes null when its object is destroyed. Plain pointers could not show that
        // the old view and the old browser have really gone.
        const QPointer<RemoteTabView> old = panel->remoteTabView();
        const QPointer<QObject> oldBrowser = tab->remoteBrowser();
        // makeRemoteTab() serves here only as a source of a new browser for the same connection.
        // The tab it returns is not kept; the browser is put into the tab already shown.
        QObject* fresh = coordinator.makeRemoteTab(*connection)->remoteBrowser();
        tab->setRemoteBrowser(fresh);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !old && !oldBrowser; }))
            << "the old view and its browser are gone";
        ASSERT_TRUE(panel->remoteTabView());
        EXPECT_EQ(panel->remoteTabView()->listView()->viewModel(), fresh);
    }

    // The view shown works on the tab's browser: its menu and its disconnect reach the tab.
    RemoteFileListView* shown = panel->remoteTabView()->listView();
    EXPECT_TRUE(shown->buildContextMenu({}));
    // The view brings about its own end with this call. The shown pointer must not be used below
    // it; the checks go through the tab and the panel.
    shown->disconnectAndClose();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->activeTabView() != nullptr; }));
    EXPECT_FALSE(tab->isRemote());
    EXPECT_EQ(panel->remoteTabView(), nullptr);
}

// Starts the window with a home folder that does not exist, then creates and grants it, and checks
// that content and toolbar appear in the same window without a restart.
TEST_F(MainWindowTest, AHomeFolderThatCannotBeUsedShowsOnlyTheGrantPromptUntilGranted)
{
    const QString home = dir->filePath("absent-home");
    // The override has to be in place before the window is built, so that it meets the missing
    // folder from the start. It holds for the whole process and is cleared on the last line.
    AppFolders::setRealHomeOverride(home);
    MainWindow window(MainWindow::Services{*store, *workspaces, center, *defaults});
    window.show();
    EXPECT_FALSE(window.showsContent());
    EXPECT_FALSE(window.toolbar().toolBar()->isVisible());

    QDir().mkpath(home);
    window.homeAccess().grant(QUrl::fromLocalFile(home));
    EXPECT_TRUE(window.showsContent());
    EXPECT_TRUE(window.toolbar().toolBar()->isVisible());
    EXPECT_TRUE(window.sidebar()->isVisible());
    AppFolders::setRealHomeOverride(QString());
}

TEST_F(MainWindowTest, AHiddenTabWhoseFolderVanishesMovesUpAfterItsViewIsGone)
{
    auto window = showWindow();
    NavigationCoordinator& coordinator = window->coordinator();
    const QString doomed = dir->filePath("listing/Folder");
    coordinator.navigate(QUrl::fromLocalFile(doomed), PanelID::left);
    // Holding the tab keeps its model within reach after the next newTab(), when activeTab()
    // already answers with the new tab.
    const TabStatePtr hidden = coordinator.activeTab(PanelID::left);
    auto* model = qobject_cast<FileListViewModel*>(hidden->viewModel());
    ASSERT_TRUE(model);
    coordinator.newTab(QUrl::fromLocalFile(dir->filePath("listing")), PanelID::left);
    QTest::qWait(50); // the first tab's view is gone
    ASSERT_TRUE(QDir(doomed).removeRecursively());
    // Without a view there is nothing on screen to refresh the hidden tab, so its model is told
    // directly to read the folder that has just been removed.
    model->reload();
    // The model, left without its view, still reaches the panel through the coordinator.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return coordinator.activeTab(PanelID::left)->history().current
               == QUrl::fromLocalFile(dir->filePath("listing"));
    }));
}
