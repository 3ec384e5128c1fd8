/*
 * Drives the real main window with simulated drags and checks what becomes of them: the files on
 * disk, the panels' models, and the action reported during the hover and at the drop. The fixture
 * builds the window over the services of its base class. A test writes small files under one
 * temporary directory, shows folders in the left and right panels, finds the widget to drop on and
 * hands it mime data through DragSimulation. Transfers finish after the drop has returned, so the
 * tests poll with qWaitFor, which keeps the event loop running. Two of them replace the
 * process-wide source factory of DirectSaveDrop for the length of one drop and then clear it.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/DragModifierResolver.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/TabState.h"
#include "Domain/Support/Localization.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/ViewModels/ColumnStrip.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/Deck/Views/DeckView.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrop.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Features/Sidebar/Views/FavoritesEndDropZone.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Tabs/ViewModels/TabDragPayload.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/DragSimulation.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

using Outcome = DragSimulation::Outcome;
// Upper limit in milliseconds for one wait, 20 seconds. qWaitFor returns as soon as its condition
// holds, so a passing test does not pay for the generous limit.
constexpr int kWait = 20'000;

// The real window with two panels: "listing" on the left, "target" on the right.
class MainWindowDropTest : public AppStateTest {
protected:
    // A fatal failure in openAppState ends SetUp before the services are dereferenced. GoogleTest
    // still calls TearDown then, which copes with a window that was never made.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // Registered before the window is built and cleared after it is gone, so AppRuntime has a
        // transfer center for the window's whole life. It is the same object that the window gets
        // in its Services and that the tests ask for running jobs.
        AppRuntime::setTransferCenter(&center);
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        // Most tests drop into the right panel, so both panels have to be there whatever the
        // window would start with.
        window->setPaneMode(PaneStartupMode::dual);
    }

    void TearDown() override
    {
        // The window goes first, while the store, the workspaces and the transfer center of the
        // base class still exist. Clearing the pointer first would leave a live window without a
        // registered transfer center.
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
    }

    // Both helpers resolve names against the one temporary directory. "listing/a.txt" and
    // "target/a.txt" therefore share a file system, which is why a plain drop between them is
    // expected to move.
    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // Shows a folder of the temporary directory in a panel. The last argument is the number of
    // entries the folder should list, subfolders included: "listing" with four files gives 4. The
    // model returned is what later checks read.
    FileListViewModel* show(PanelID panel, const QString& relative, int items)
    {
        return TestSupport::showInPanel(*window, panel, url(relative), items);
    }

    // Finds the view by identity of its model, since the window holds several ActiveTabView
    // children and the panel's active tab only knows the model. The answer is for the tab active
    // at this moment, and null if no view shows that model.
    ActiveTabView* tabView(PanelID panel) const
    {
        QObject* model = window->coordinator().activeTab(panel)->viewModel();
        for (ActiveTabView* view : window->findChildren<ActiveTabView*>()) {
            if (view->model() == model)
                return view;
        }
        return nullptr;
    }

    // Makes a fresh object for each drag. The tests pass it straight to DragSimulation and don't
    // touch it afterwards.
    static QMimeData* files(const QList<QUrl>& urls)
    {
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

// Runs through the drop targets on one window, so the drops add up. "target" starts with x.txt and
// gains a.txt, b.txt, the text file and d.txt, while c.txt goes to the parent folder.
TEST_F(MainWindowDropTest, EveryTargetOfTheWindowTakesWhatItCanAndNeverMovesForTheDeck)
{
    for (const char* name :
         {"listing/a.txt", "listing/b.txt", "listing/c.txt", "listing/d.txt", "target/x.txt"})
        TestSupport::writeFile(path(name), name);
    show(PanelID::left, "listing", 4);
    FileListViewModel* right = show(PanelID::right, "target", 1);
    ActiveTabView* rightView = tabView(PanelID::right);
    ASSERT_TRUE(rightView && rightView->listView());
    FileTableView* table = rightView->listView()->findChild<FileTableView*>();
    ASSERT_TRUE(table);
    QWidget* area = table->viewport();
    // Five pixels above the bottom edge, in the blank space under the few rows. A drop here is
    // meant for the folder shown and not for an item in it.
    const QPoint below(area->width() / 2, area->height() - 5);
    // What the source allows. Offering all three leaves the choice to the window and the modifier
    // keys, so the action reported back is the window's own decision.
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    // Files from another program move into the folder shown; Alt copies.
    Outcome moved = DragSimulation::fromOtherProgram(area, below, files({url("listing/a.txt")}),
                                                     all);
    // The two actions differ on purpose. The hover action sets the cursor, so the user sees a
    // move; the drop action is the answer to the source, and a source told Move may delete its
    // files itself while the app is still moving them.
    EXPECT_EQ(moved.hoverAction, Qt::MoveAction);
    EXPECT_EQ(moved.dropAction, Qt::CopyAction) << "the app moves; the source must not";
    // The transfer runs on after the drop call, so the test waits for the file to arrive before it
    // looks at what is left in "listing".
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/a.txt")); }, kWait));
    EXPECT_FALSE(QFile::exists(path("listing/a.txt")));
    Outcome copied = DragSimulation::fromOtherProgram(area, below, files({url("listing/b.txt")}),
                                                      all, Qt::AltModifier);
    EXPECT_EQ(copied.hoverAction, Qt::CopyAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/b.txt")); }, kWait));
    EXPECT_TRUE(QFile::exists(path("listing/b.txt")));

    // Text from a browser becomes a new file; our own tab chips and foreign types are refused.
    auto* text = new QMimeData;
    text->setText("a note");
    EXPECT_TRUE(DragSimulation::fromOtherProgram(area, below, text, Qt::CopyAction).dropped);
    // Checked without a wait: dropped text is written before the drop call returns, unlike the
    // file transfers above.
    EXPECT_TRUE(QFile::exists(path("target/Dropped Text.txt")));
    // The payload offers Move, an action the list accepts for files, so the refusal must come from
    // the type of the data. Here the hover itself is already turned down.
    EXPECT_FALSE(DragSimulation::fromOtherProgram(
                     area, below,
                     TabDragPayload{QUuid::createUuid(), QStringLiteral("left")}.toMimeData(),
                     Qt::MoveAction)
                     .hoverAccepted);
    auto* foreign = new QMimeData;
    // This is the type Qt's item views put on their own drags, and Qt's item models accept it
    // unless told otherwise. The list must not take such rows for files.
    foreign->setData("application/x-qabstractitemmodeldatalist", "rows");
    EXPECT_FALSE(DragSimulation::fromOtherProgram(area, below, foreign, all).dropped);

    // A path chip of the parent folder takes the drop into that folder.
    QToolButton* parentChip = nullptr;
    // Chips are told apart by their tooltip, which holds the full path of their folder. The
    // temporary directory is the parent of "target", so its chip belongs to the path now shown.
    for (QToolButton* chip : rightView->pathBar()->findChildren<QToolButton*>()) {
        if (chip->toolTip() == dir->path())
            parentChip = chip;
    }
    ASSERT_TRUE(parentChip);
    EXPECT_TRUE(DragSimulation::fromOtherProgram(parentChip, QPoint(3, 3),
                                                 files({url("listing/c.txt")}), all)
                    .dropped);
    // The file lands beside "listing" and "target", not in the folder on show: the chip decides
    // the destination.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("c.txt")); }, kWait));

    // The deck bookmarks a file as a link, never as a move, and refuses text.
    auto* deck = window->findChild<DeckView*>();
    ASSERT_TRUE(deck);
    // A folder is dropped this time, with Move on offer. The deck has to answer Link, and x.txt
    // still being in its place shows that the folder was not carried off.
    const Outcome bookmarked = DragSimulation::fromOtherProgram(
        deck, QPoint(deck->width() - 20, deck->height() / 2), files({url("target")}), all);
    EXPECT_TRUE(bookmarked.dropped);
    EXPECT_EQ(bookmarked.dropAction, Qt::LinkAction);
    EXPECT_TRUE(QFile::exists(path("target/x.txt")));
    auto* deckText = new QMimeData;
    deckText->setText("a note");
    // Text is refused as soon as the drag enters the deck, so no hover or drop follows.
    EXPECT_FALSE(
        DragSimulation::fromOtherProgram(deck, QPoint(5, 5), deckText, all).entered);

    // The sidebar takes a folder as a new favourite, as a copy, never a move.
    auto* favouritesEnd = window->findChild<FavoritesEndDropZone*>();
    ASSERT_TRUE(favouritesEnd);
    const Outcome favourite = DragSimulation::fromOtherProgram(favouritesEnd, QPoint(5, 2),
                                                               files({url("listing")}), all);
    // Any answer but Move will do here, since a source told Move could remove the folder that has
    // just become a favourite.
    EXPECT_TRUE(favourite.dropped);
    EXPECT_NE(favourite.dropAction, Qt::MoveAction);

    // The icon grid takes the same drops as the list.
    window->coordinator().activeTab(PanelID::right)->setViewMode(FileListViewMode::icon);
    // The icon view does not have to exist right after the mode changes, so its grid can only be
    // looked up once the wait has seen it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rightView->iconView() != nullptr; }, kWait));
    auto* grid = rightView->iconView()->findChild<IconCollectionView*>();
    ASSERT_TRUE(grid);
    // Aims at the lower right corner, away from the icons laid out from the top. Alt must turn the
    // move into a copy here just as it does in the list.
    EXPECT_EQ(DragSimulation::fromOtherProgram(grid->viewport(), QPoint(grid->width() - 5,
                                                                        grid->height() - 5),
                                               files({url("listing/d.txt")}), all,
                                               Qt::AltModifier)
                  .hoverAction,
              Qt::CopyAction);
    // Lets the transfers still running finish before the fixture takes the window and its services
    // down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
    // x.txt, a.txt, b.txt and Dropped Text.txt make four, and the copy of d.txt a fifth. This
    // checks that the model follows the disk, not just that the files exist.
    EXPECT_TRUE(QTest::qWaitFor([&] { return right->items().size() >= 4; }, kWait));
}

// The first half stays within one file system, where the keys alone decide. The second half needs
// a source on another one and is skipped where there is none; the checks before it have run by
// then.
TEST_F(MainWindowDropTest, DropsFollowTheLinuxKeysAndCopyOntoAnotherFileSystem)
{
    for (const char* name : {"listing/ctrl.txt", "listing/shift.txt", "listing/link.txt"})
        TestSupport::writeFile(path(name), name);
    QDir().mkpath(path("target"));
    show(PanelID::left, "listing", 3);
    FileListViewModel* right = show(PanelID::right, "target", 0);
    FileTableView* table = tabView(PanelID::right)->listView()->findChild<FileTableView*>();
    QWidget* area = table->viewport();
    const QPoint below(area->width() / 2, area->height() - 5);
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // Takes an absolute path instead of a relative one, because the later sources lie outside the
    // temporary directory. Only the source and the keys vary between drops.
    const auto drop = [&](const QString& source, Qt::KeyboardModifiers modifiers) {
        return DragSimulation::fromOtherProgram(area, below,
                                                files({QUrl::fromLocalFile(source)}), all,
                                                modifiers);
    };

    // Ctrl copies, Shift moves, Ctrl+Shift links, within one file system.
    EXPECT_EQ(drop(path("listing/ctrl.txt"), Qt::ControlModifier).hoverAction, Qt::CopyAction);
    // Each drop is checked twice: the hover action shows what the user was promised, the files
    // show what was done. The copy must leave its source in place, the move below must not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/ctrl.txt")); }, kWait));
    EXPECT_TRUE(QFile::exists(path("listing/ctrl.txt")));
    EXPECT_EQ(drop(path("listing/shift.txt"), Qt::ShiftModifier).hoverAction, Qt::MoveAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/shift.txt")); }, kWait));
    EXPECT_FALSE(QFile::exists(path("listing/shift.txt")));
    EXPECT_EQ(drop(path("listing/link.txt"), Qt::ControlModifier | Qt::ShiftModifier).hoverAction,
              Qt::LinkAction);
    // Asks for a symbolic link and not just for existence, since an ordinary copy named link.txt
    // would exist too. The next check makes sure it points at the file that was dragged.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(path("target/link.txt")).isSymLink(); }, kWait));
    EXPECT_EQ(QFileInfo(path("target/link.txt")).symLinkTarget(), path("listing/link.txt"));

    // From another file system a plain drop copies without asking; Shift asks, and the question
    // offers the copy too.
    QTemporaryDir other(QStringLiteral("/dev/shm/tp-drop-XXXXXX"));
    // Being a different path is not enough, as both directories may lie on one volume. The plain
    // drop would then move and the checks below would fail for no fault of the window.
    if (!other.isValid() || DragModifierResolver::isSameVolume(
                                QUrl::fromLocalFile(other.path()), url("target")))
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    TestSupport::writeFile(other.filePath("far.txt"), "far");
    TestSupport::writeFile(other.filePath("asked.txt"), "asked");
    EXPECT_EQ(drop(other.filePath("far.txt"), Qt::NoModifier).hoverAction, Qt::CopyAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/far.txt")); }, kWait));
    EXPECT_TRUE(QFile::exists(other.filePath("far.txt")));
    // No move may be waiting for an answer after the plain drop: a copy across file systems leaves
    // the source alone, so there is nothing to confirm.
    EXPECT_FALSE(right->pendingMoveConfirmation().has_value());

    EXPECT_EQ(drop(other.filePath("asked.txt"), Qt::ShiftModifier).hoverAction, Qt::MoveAction);
    QMessageBox* question = nullptr;
    // The drop has returned with the question still open, so the box is found among the window's
    // children. The condition stores the pointer as it tests it, which leaves it ready for the
    // loop below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (question = window->findChild<QMessageBox*>()) != nullptr; }, kWait));
    QAbstractButton* copy = nullptr;
    // The button is found by the localized text of its key, so the test works in whatever language
    // the window uses.
    for (QAbstractButton* button : question->buttons()) {
        if (button->text() == L10n::text("drop.move.copy"))
            copy = button;
    }
    ASSERT_TRUE(copy);
    copy->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/asked.txt")); }, kWait));
    // Shift had asked for a move, but the answer was to copy, so the source must survive.
    EXPECT_TRUE(QFile::exists(other.filePath("asked.txt")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
}

// Whatever takes the drop for the Trash (its view, a folder in it, its sidebar row, its path
// chip) moves the items to the Trash as Move to Trash does: each can be put back, and Undo
// brings it back.
TEST_F(MainWindowDropTest, ADropOntoTheTrashMovesTheItemsToTheTrash)
{
    const FreedesktopTrash trash;
    // The freedesktop.org layout keeps trashed items in "files" and a record of where each came
    // from elsewhere in the same trash folder. This is the folder the right panel shows.
    const QString items = trash.homeTrashPath() + QStringLiteral("/files");
    for (const char* name : {"listing/view.txt", "listing/folder.txt", "listing/sidebar.txt",
                             "listing/chip.txt", "listing/Old/x.txt"})
        TestSupport::writeFile(path(name), name);
    // Five entries: four files and the folder Old.
    show(PanelID::left, "listing", 5);
    // Puts one folder into the Trash beforehand, so that there is a folder row to drop on. It is
    // also the single item the right panel is expected to list.
    ASSERT_FALSE(trash.trash(path("listing/Old")).isEmpty());
    FileListViewModel* right =
        TestSupport::showInPanel(*window, PanelID::right, QUrl::fromLocalFile(items), 1);
    ASSERT_TRUE(right);
    ActiveTabView* rightView = tabView(PanelID::right);
    FileTableView* table = rightView->listView()->findChild<FileTableView*>();
    ASSERT_TRUE(table);
    // The sidebar's rows and the path bar's chips are made anew as the panels change: each drop
    // looks its target up.
    using Target = std::pair<QWidget*, QPoint>;
    const auto inView = [&]() -> Target {
        return {table->viewport(), QPoint(table->viewport()->width() / 2,
                                          table->viewport()->height() - 5)};
    };
    const auto onFolderRow = [&]() -> Target {
        // rowOf gives a negative number if Old is not listed. The target then becomes null, and
        // the loop stops with the name of the file concerned instead of dropping at a meaningless
        // place.
        const int row = table->tableModel().rowOf(QUrl::fromLocalFile(items + "/Old"));
        const QRect cell = table->visualRect(table->tableModel().index(row, 0));
        return {row >= 0 ? table->viewport() : nullptr,
                cell.topLeft() + QPoint(30, cell.height() / 2)};
    };
    // The row is recognised by its object name, not by its title, which may be translated. If it
    // is missing, the null widget fails the assertion in the loop.
    const auto onSidebarRow = [&]() -> Target {
        for (SidebarRow* row : window->findChildren<SidebarRow*>())
            if (row->objectName() == QLatin1String("location:trash"))
                return {row, row->rect().center()};
        return {nullptr, {}};
    };
    const auto onPathChip = [&]() -> Target {
        for (QToolButton* chip : rightView->pathBar()->findChildren<QToolButton*>())
            if (chip->toolTip() == items)
                return {chip, QPoint(3, 3)};
        return {nullptr, {}};
    };

    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // One file for each way into the Trash, so a failure names the way that broke. The order
    // matters for the end of the test: chip.txt comes last and is the one Undo must bring back.
    const struct {
        const char* file;
        std::function<Target()> target;
    } drops[] = {
        {"view.txt", inView},
        {"folder.txt", onFolderRow},
        {"sidebar.txt", onSidebarRow},
        {"chip.txt", onPathChip},
    };
    for (const auto& drop : drops) {
        const QString original = path("listing/") + drop.file;
        // Resolved here, right before the drop. Resolving all four up front could leave pointers
        // to rows or chips replaced after an earlier drop.
        const auto [target, point] = drop.target();
        ASSERT_TRUE(target) << drop.file;
        const Outcome outcome = DragSimulation::fromOtherProgram(
            target, point, files({QUrl::fromLocalFile(original)}), all);
        // As with an ordinary move, the cursor says Move while the source must not be told so, or
        // it might delete the file on its own.
        EXPECT_EQ(outcome.hoverAction, Qt::MoveAction) << drop.file;
        EXPECT_NE(outcome.dropAction, Qt::MoveAction) << drop.file;
        // The place is the same for all four, even for the drop on Old's row: folder.txt has to
        // arrive as a Trash entry of its own, not inside Old, because only then does it get a
        // record of its original path.
        const QString trashed = items + u'/' + drop.file;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(trashed); }, kWait)) << drop.file;
        EXPECT_FALSE(QFile::exists(original));
        // Reads the record kept for the trashed file. Without the right original path the item
        // would sit in the Trash but could not be put back.
        EXPECT_EQ(TrashItemInfo::originalPath(trashed, trash.homeTrashPath()), original)
            << drop.file;
    }
    EXPECT_TRUE(QFileInfo(items + "/Old").isDir());
    EXPECT_FALSE(QFile::exists(items + "/Old/view.txt"));

    // The last drop is undone like a Move to Trash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
    QAction* undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
    ASSERT_TRUE(undo);
    // The action becomes available only once the finished drop has been recorded as undoable, so
    // triggering it earlier would do nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, kWait));
    undo->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("listing/chip.txt")); }, kWait));
    // Undo moves the file back and leaves no second copy in the Trash.
    EXPECT_FALSE(QFile::exists(items + "/chip.txt"));
}

// A plain drop of a selection from two file systems moves the items on the destination's and
// copies the others, in one job that one Undo takes back; the cursor says Copy.
TEST_F(MainWindowDropTest, APlainDropFromTwoFileSystemsMovesSomeAndCopiesTheRest)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/tp-mixed-XXXXXX"));
    // The empty relative name stands for the temporary directory itself, which holds both
    // "listing" and "target". The test makes sense only if /dev/shm is on a different volume.
    if (!other.isValid()
        || DragModifierResolver::isSameVolume(QUrl::fromLocalFile(other.path()), url("")))
        GTEST_SKIP() << "needs a second file system at /dev/shm";
    TestSupport::writeFile(path("listing/near.txt"), "near");
    TestSupport::writeFile(other.filePath("far.txt"), "far");
    QDir().mkpath(path("target"));
    show(PanelID::left, "listing", 1);
    show(PanelID::right, "target", 0);
    QWidget* area = tabView(PanelID::right)->listView()->findChild<FileTableView*>()->viewport();
    const Outcome outcome = DragSimulation::fromOtherProgram(
        area, QPoint(area->width() / 2, area->height() - 5),
        files({url("listing/near.txt"), QUrl::fromLocalFile(other.filePath("far.txt"))}),
        Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // One cursor has to speak for both items. Copy is shown although near.txt will be moved, as
    // far.txt cannot be moved without a question.
    EXPECT_EQ(outcome.hoverAction, Qt::CopyAction);
    // Waits for both files, since one can arrive well before the other.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(path("target/near.txt")) && QFile::exists(path("target/far.txt")); },
        kWait));
    EXPECT_FALSE(QFile::exists(path("listing/near.txt")));
    EXPECT_TRUE(QFile::exists(other.filePath("far.txt")));
    // The job has to end before Undo is tried: the files being there does not mean the step has
    // been recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));

    QAction* undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
    ASSERT_TRUE(undo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, kWait));
    undo->trigger();
    // All three conditions belong to one undo: the moved file is back, it is gone from "target",
    // and the copy is removed. Had the drop been recorded as two steps, one trigger would leave
    // part of it in place.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QFile::exists(path("listing/near.txt")) && !QFile::exists(path("target/near.txt"))
                   && !QFile::exists(path("target/far.txt"));
        },
        kWait));
    // Undoing the copy removes only the copy; the original on the other file system stays.
    EXPECT_TRUE(QFile::exists(other.filePath("far.txt")));
    // The undo ends on the main thread after its files are back: then nothing is left to undo.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !undo->isEnabled(); }, kWait))
        << "the drop was more than one step";
}

// The height at which the pointer meets a favourite's row decides the meaning: the middle puts the
// item into the folder, the upper edge inserts a new favourite above it.
TEST_F(MainWindowDropTest, FilesDroppedOntoASidebarFolderGoInsideAndBetweenRowsBecomeFavourites)
{
    for (const char* name : {"listing/e.txt", "listing/Inner/x.txt", "target/x.txt"})
        TestSupport::writeFile(path(name), name);
    show(PanelID::left, "listing", 2);
    // Searches the rows afresh at each call and returns null if there is no such favourite. The
    // prefix of the object name keeps out other sidebar rows that might bear the same title.
    const auto favouriteRow = [&](const QString& title) -> SidebarRow* {
        for (SidebarRow* row : window->findChildren<SidebarRow*>()) {
            auto* label = row->findChild<ElidedLabel*>(QStringLiteral("title"));
            if (row->objectName().startsWith(QStringLiteral("favorite:")) && label
                && label->text() == title)
                return row;
        }
        return nullptr;
    };
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

    // "target" becomes a favourite at the end of the list.
    auto* favouritesEnd = window->findChild<FavoritesEndDropZone*>();
    ASSERT_TRUE(favouritesEnd);
    ASSERT_TRUE(DragSimulation::fromOtherProgram(favouritesEnd, QPoint(5, 2),
                                                 files({url("target")}), all)
                    .dropped);
    SidebarRow* target = nullptr;
    // Keeps the row the condition found, for the drop below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (target = favouriteRow("target")) != nullptr; },
                                kWait));

    // A file dropped onto the row goes into the folder: moved, as within one file system.
    const QPoint middle(target->width() / 2, target->height() / 2);
    const DragSimulation::Outcome into =
        DragSimulation::fromOtherProgram(target, middle, files({url("listing/e.txt")}), all);
    // Both folders are on one file system and no key is held, so the row follows the same rule as
    // the list: move.
    EXPECT_EQ(into.hoverAction, Qt::MoveAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("target/e.txt")); }, kWait));
    EXPECT_FALSE(QFile::exists(path("listing/e.txt")));
    // The file must go into the folder only, without also turning up as a favourite.
    EXPECT_FALSE(favouriteRow("e.txt"));

    // A folder dropped on the row's upper edge becomes a favourite just above it.
    target = favouriteRow("target");
    // The row is looked up again because the sidebar may have been rebuilt since the first drop.
    ASSERT_TRUE(target);
    // One pixel below the row's top edge, where the earlier drop used half its height.
    EXPECT_TRUE(DragSimulation::fromOtherProgram(target, QPoint(target->width() / 2, 1),
                                                 files({url("listing/Inner")}), all)
                    .dropped);
    SidebarRow* inner = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (inner = favouriteRow("Inner")) != nullptr; },
                                kWait));
    // A smaller y is higher up, so Inner stands above "target". The row of "target" is fetched
    // anew, since adding Inner may have replaced it.
    EXPECT_LT(inner->y(), favouriteRow("target")->y());
    // Making a favourite leaves the folder where it was.
    EXPECT_TRUE(QFileInfo(path("listing/Inner")).isDir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
}

// The drop returns before the source has delivered its file. The test plays the source, holds its
// answer back, proves that the event loop still turns, then writes the file and answers. A file of
// the same name is already there and must survive.
TEST_F(MainWindowDropTest, AnotherProgramsDirectSaveWritesIntoTheFolderShown)
{
    // An archive manager's drag as the X11 protocol delivers it: a name, then the file written
    // where the window says, then "S" once it has extracted the file, which the test holds back.
    struct Extraction {
        // The local path the window offered for the file. The test writes there later, in the
        // place of the archive manager.
        QString target;
        // Kept until the test answers. The reply holds the source and the source holds this
        // object, so they keep each other alive until the reply is emptied.
        DirectSaveSource::Reply reply;
    };
    // Shared, because the source is made by the factory and owned by the drop, while the test
    // needs the target and the reply after that drop has returned.
    auto extraction = std::make_shared<Extraction>();
    class ArchiveManager : public DirectSaveSource {
    public:
        explicit ArchiveManager(std::shared_ptr<Extraction> extraction)
            : m_extraction(std::move(extraction))
        {
        }
        std::optional<QByteArray> suggestedName() override { return "report.txt"; }
        // Accepts the place and remembers it but writes nothing yet, as an archive manager does
        // before it extracts.
        bool offer(const QByteArray& fileURI) override
        {
            m_extraction->target = QUrl::fromEncoded(fileURI).toLocalFile();
            return true;
        }
        // Storing the reply instead of calling it is what keeps the save pending.
        void requestAnswer(Reply reply) override { m_extraction->reply = std::move(reply); }
        void requestFallbackData(Reply reply) override { reply({}); }

    private:
        std::shared_ptr<Extraction> m_extraction;
    };
    // The factory is static, so it applies to every drop in the process until it is replaced. It
    // gives the drop a source that needs no X11 peer.
    DirectSaveDrop::setSourceFactory(
        [extraction](const QMimeData&) -> std::unique_ptr<DirectSaveSource> {
            return std::make_unique<ArchiveManager>(extraction);
        });
    // Takes the suggested name in advance, so the save has to find another one.
    TestSupport::writeFile(path("target/report.txt"), "mine");
    FileListViewModel* right = show(PanelID::right, "target", 1);
    QWidget* area = tabView(PanelID::right)->listView()->findChild<FileTableView*>()->viewport();

    auto* data = new QMimeData;
    // The type alone marks the drag as a direct save. The name, the place and the answer all pass
    // through the source made by the factory.
    data->setData(QString::fromLatin1(DirectSaveDrop::mimeType), QByteArray());
    const Outcome saved = DragSimulation::fromOtherProgram(
        area, QPoint(area->width() / 2, area->height() - 5), data, Qt::CopyAction);
    // Cleared right after the drop and before the first assertion that could end the test early,
    // so that this source can't leak into another test.
    DirectSaveDrop::setSourceFactory({});
    EXPECT_EQ(saved.hoverAction, Qt::CopyAction);
    EXPECT_TRUE(saved.dropped);
    // The drop has returned while the source is still extracting; the window goes on.
    ASSERT_TRUE(extraction->reply);
    // A timer of one millisecond has to fire twenty times while the answer is still held back. If
    // the window blocked on the source, the count would stand still.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 20; }, kWait));

    // Written before the answer is given, because "S" tells the window that the file is complete.
    TestSupport::writeFile(extraction->target, "extracted");
    // Answered once and let go, as a real source does: the reply holds the source.
    std::exchange(extraction->reply, {})("S");
    // The list grows from one entry to two only if the arrived file got a name of its own; an
    // overwrite would leave it at one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return right->items().size() == 2; }, kWait));
    QFile arrived(path("target/report 2.txt"));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), "extracted");
    QFile kept(path("target/report.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine");
}

// Commands sent to a panel in column mode must act on the column with the focus and not on the
// tab's own model, which stays behind as the root folder.
TEST_F(MainWindowDropTest, ColumnCommandsActOnTheFocusedColumnAndDoubleClickOpensThroughTheModel)
{
    for (const char* name : {"listing/root.txt", "listing/Outer/outer.txt",
                             "listing/Outer/Inner/one.txt", "listing/Outer/Inner/two.txt"})
        TestSupport::writeFile(path(name), name);
    FileListViewModel* tabModel = show(PanelID::left, "listing", 2);
    // The columns and the commands below belong to the left panel, so it is made the active one
    // first.
    window->coordinator().setActivePanel(PanelID::left);
    window->coordinator().activeTab(PanelID::left)->setViewMode(FileListViewMode::column);
    ActiveTabView* view = tabView(PanelID::left);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->columnView() != nullptr; }, kWait));
    ColumnFileView* columns = view->columnView();

    // Three columns: the panel's folder, Outer, Inner.
    const auto paneModel = [&](int index) -> FileListViewModel* {
        // A column exists only once its parent folder has been selected, so the waits below accept
        // null and try again.
        ColumnPane* pane = columns->pane(index);
        return pane ? &pane->controller().model() : nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return paneModel(0) && paneModel(0)->items().size() == 2; },
                                kWait));
    // Selecting a folder in one column opens the next. Waiting for the entries first makes sure
    // that item() has something to return, as its result is dereferenced unchecked.
    columns->pane(0)->controller().select(*paneModel(0)->item(url("listing/Outer")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paneModel(1) && paneModel(1)->items().size() == 2; },
                                kWait));
    columns->pane(1)->controller().select(*paneModel(1)->item(url("listing/Outer/Inner")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paneModel(2) && paneModel(2)->items().size() == 2; },
                                kWait));
    // Inner is the deepest column, so the commands that follow must reach one.txt and two.txt.
    columns->strip().focusColumn(2);

    // A column takes an Alt-drop of an item into its own folder as a copy, a plain one not.
    const Qt::DropActions all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QWidget* outerColumn = columns->pane(1)->viewport();
    const QPoint blank(10, outerColumn->height() - 5);
    // Only hovers and never drops, so Outer keeps its contents for the counts further down. A copy
    // into the same folder gives a duplicate, whereas a move there would change nothing and is
    // refused.
    EXPECT_EQ(DragSimulation::hover(outerColumn, blank,
                                    files({url("listing/Outer/outer.txt")}), all, Qt::AltModifier)
                  .hoverAction,
              Qt::CopyAction);
    EXPECT_FALSE(
        DragSimulation::hover(outerColumn, blank, files({url("listing/Outer/outer.txt")}), all)
            .hoverAccepted);

    NotificationCenter& notifications = NotificationCenter::defaultCenter();
    // Posts the command to the default center with the panel boxed beside it, so it reaches the
    // window without a menu or key press.
    const auto command = [&](const QString& name) {
        notifications.post(name, PanelNotificationObject::box(PanelID::left));
    };
    command(NotificationName::tessaplumeSelectAll);
    EXPECT_EQ(paneModel(2)->selectedItemIDs().size(), 2);
    // A selection made in the root by mistake would not be visible, and the next command would
    // send root.txt and Outer to the Trash.
    EXPECT_TRUE(tabModel->selectedItemIDs().isEmpty()) << "no hidden selection in the root";
    command(NotificationName::tessaplumeFileMoveToTrash);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !QFile::exists(path("listing/Outer/Inner/one.txt"))
                   && !QFile::exists(path("listing/Outer/Inner/two.txt"));
        },
        kWait));
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));
    // What lies in the two outer columns has to outlive the command, which shows that only the
    // focused column was acted on.
    EXPECT_TRUE(QFile::exists(path("listing/root.txt")));
    EXPECT_TRUE(QFile::exists(path("listing/Outer/outer.txt")));

    // New Folder goes into the focused column's folder.
    columns->strip().focusColumn(1);
    command(NotificationName::tessaplumeFileNewFolder);
    // Inner and the new folder make two. The single folder in "listing", checked next, is Outer:
    // nothing was created in the root.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QDir(path("listing/Outer")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()
                   == 2;
        },
        kWait));
    EXPECT_EQ(QDir(path("listing")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    // A double click on an archive in a column expands it, as everywhere else.
    QFuture<QUrl> zipped = ArchiveService::compress({url("listing/root.txt")}, url("listing"));
    // Blocks until the archive is written, so that result() is ready and the reload below can find
    // the file.
    zipped.waitForFinished();
    const QUrl archive = zipped.result();
    paneModel(0)->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return paneModel(0)->item(archive).has_value(); }, kWait));
    ColumnPane* first = columns->pane(0);
    // Looks through the items in display order, because the row number is used for a click on the
    // screen. -1 means the archive isn't shown, which the assertion catches.
    const auto row = [&] {
        const QList<FileItem>& items = paneModel(0)->displayItems();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).url() == archive)
                return i;
        }
        return -1;
    }();
    ASSERT_GE(row, 0);
    QTest::mouseDClick(first->viewport(), Qt::LeftButton, Qt::NoModifier,
                       first->rowViewportRect(row).center());
    // Only the last suffix is cut off, so "a.b.zip" would give "a.b". The check asks for a folder,
    // since a plain file of that name wouldn't prove that the archive was expanded.
    const QString expanded = QFileInfo(archive.toLocalFile()).completeBaseName();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo(path("listing/" + expanded)).isDir(); }, kWait));
}

// Text, and a file another program saves by direct save, land in the folder shown whatever its
// name: the program is told the place's real bytes.
TEST_F(MainWindowDropTest, DroppedDataLandsInAFolderOfAnyName)
{
    // Folder names here are raw bytes which need not be valid text, so the folders are made with
    // mkdir instead of QDir, which would encode a QString first.
    const QByteArray root = ByteNames::bytes(path("names"));
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    // Set up once the folder exists, it also runs when an assertion leaves the test early. The
    // tree is removed by its bytes, as it was made.
    const auto cleanUp = qScopeGuard([&] { ByteNames::removeTree(root); });
    // Unlike the archive manager in the test before, this source writes the file as soon as it is
    // told the place and answers at once.
    class Saver : public DirectSaveSource {
    public:
        std::optional<QByteArray> suggestedName() override { return "report.txt"; }
        bool offer(const QByteArray& fileURI) override
        {
            // As a program of the desktop reads a file URI: its path's bytes, percent-decoded.
            const QByteArray target = QByteArray::fromPercentEncoding(fileURI.mid(7));
            // The prefix is tested first, so nothing is written for another kind of address. The
            // result tells the window whether the file was saved.
            return fileURI.startsWith("file:///") && ByteNames::writeRaw(target, "saved");
        }
        void requestAnswer(Reply reply) override { reply("S"); }
        void requestFallbackData(Reply reply) override { reply({}); }
    };
    for (const ByteNames::Name& name : ByteNames::table()) {
        // Adds the label of the name to each failure in the loop, as the raw bytes might not be
        // readable in a report.
        SCOPED_TRACE(name.label);
        const QByteArray folder = root + '/' + name.bytes;
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        ASSERT_TRUE(TestSupport::showInPanel(*window, PanelID::right,
                                             QUrl::fromLocalFile(ByteNames::text(folder)), 0));
        // Looked up again for every folder, since showing it may have changed the panel's view.
        QWidget* area =
            tabView(PanelID::right)->listView()->findChild<FileTableView*>()->viewport();
        const QPoint below(area->width() / 2, area->height() - 5);

        auto* text = new QMimeData;
        text->setText("a note");
        EXPECT_TRUE(DragSimulation::fromOtherProgram(area, below, text, Qt::CopyAction).dropped);
        // Read back by raw path, so the check doesn't depend on how the window turns the name into
        // bytes.
        EXPECT_EQ(ByteNames::readRaw(folder + "/Dropped Text.txt"), "a note");

        DirectSaveDrop::setSourceFactory([](const QMimeData&) -> std::unique_ptr<DirectSaveSource> {
            return std::make_unique<Saver>();
        });
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(DirectSaveDrop::mimeType), QByteArray());
        const Outcome saved = DragSimulation::fromOtherProgram(area, below, data, Qt::CopyAction);
        // Cleared within each round, before the checks, so the next folder's text drop runs
        // without it.
        DirectSaveDrop::setSourceFactory({});
        EXPECT_TRUE(saved.dropped);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ByteNames::readRaw(folder + "/report.txt") == "saved"; }, kWait));
        // Exactly the text and the saved file. A leftover temporary file or a second copy would
        // raise the count.
        EXPECT_EQ(ByteNames::entries(folder).size(), 2);
    }
}
