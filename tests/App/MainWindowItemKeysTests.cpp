#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Domain/Models/TransferJob.h"
#include "Features/ColumnBrowser/ViewModels/ColumnPaneController.h"
#include "Features/ColumnBrowser/Views/ColumnFileView.h"
#include "Features/ColumnBrowser/Views/ColumnPane.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/IconGrid/Views/IconCollectionView.h"
#include "Features/IconGrid/Views/IconFileView.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/PoolHold.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MainWindowItemKeysTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            TestSupport::writeFile(dir->filePath(QStringLiteral("keys/") + name), "x");
        for (int i = 0; i < 300; ++i)
            TestSupport::writeFile(dir->filePath(QStringLiteral("many/%1.txt").arg(i, 3, 10, QChar(u'0'))), "x");
        // The inspector follows the selection too.
        defaults->set(QStringLiteral("showRightSidebar"), true);
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("keys")), PanelID::left);
        window->coordinator().setActivePanel(PanelID::left);
    }

    QUrl url(const char* name) const
    {
        return QUrl::fromLocalFile(dir->filePath(QStringLiteral("keys/") + name));
    }

    ActiveTabView* view() const
    {
        QObject* model = window->coordinator().activeTab(PanelID::left)->viewModel();
        for (auto* shown : window->findChildren<ActiveTabView*>())
            if (shown->model() == model)
                return shown;
        return nullptr;
    }

    // The folder of 300 files in the left panel's table, which has the keyboard.
    FileTableView* openManyInTable()
    {
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("many")), PanelID::left);
        FileTableView* table = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                table = view() && view()->listView() ? view()->listView()->table() : nullptr;
                return table && leftModel()->displayItems().size() == 300 && table->hasFocus()
                       && table->tableModel().rowCount() == 300;
            },
            20000);
        return shown ? table : nullptr;
    }

    FileListViewModel* leftModel() const
    {
        return qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    std::unique_ptr<MainWindow> window;
};

// The same keys through the real window in each presentation, chosen from the View menu: a click
// selects the first item, the "next" key moves on (Right in the grid, whose rows run sideways),
// the Edit menu's rename key (F2 here; Return opens) starts a rename of the selection, Shift with
// the next key grows a range, and Ctrl+A selects everything.
TEST_F(MainWindowItemKeysTest, TheSameKeysSelectAlikeInEveryPresentation)
{
    struct Case {
        const char* command;
        Qt::Key next;
    };
    QAction* rename = TestSupport::childAction(window->menuBar(), "filelist.menu.rename");
    ASSERT_TRUE(rename && !rename->shortcut().isEmpty());
    for (const Case& test : {Case{"menu.view_as_list", Qt::Key_Down},
                             Case{"menu.view_as_icon", Qt::Key_Right},
                             Case{"menu.view_as_column", Qt::Key_Down}}) {
        SCOPED_TRACE(test.command);
        QAction* command = TestSupport::childAction(window->menuBar(), test.command);
        ASSERT_TRUE(command);
        command->trigger();

        // The model that holds this presentation's selection, and where its first item lies.
        FileListViewModel* model = nullptr;
        QWidget* surface = nullptr;
        QPoint first;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                ActiveTabView* shown = view();
                if (!shown || !shown->keyboardTarget() || !shown->keyboardTarget()->hasFocus())
                    return false;
                if (ListFileView* list = shown->listView()) {
                    FileTableView* table = list->table();
                    model = shown->model();
                    surface = table->viewport();
                    first = table->visualRect(table->tableModel().index(0, 0)).topLeft()
                            + QPoint(30, 5);
                    return table->tableModel().rowCount() == 4;
                }
                if (IconFileView* icons = shown->iconView()) {
                    IconCollectionView* grid = icons->findChild<IconCollectionView*>();
                    model = shown->model();
                    surface = grid->viewport();
                    first = grid->itemViewportRect(0).center();
                    return grid->inputs().items.size() == 4;
                }
                ColumnPane* pane = shown->columnView() ? shown->columnView()->pane(0) : nullptr;
                if (!pane)
                    return false;
                model = &pane->controller().model();
                surface = pane->viewport();
                first = pane->rowViewportRect(0).center();
                return model->displayItems().size() == 4;
            },
            20000));
        QTest::qWait(50); // the view takes the listing on its next turn
        const auto selected = [&] { return model->selectedItemIDs(); };

        QTest::mouseClick(surface, Qt::LeftButton, {}, first);
        ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == QSet<QUrl>{url("a.txt")}; }))
            << selected().size();

        QTest::keyClick(window->windowHandle(), test.next);
        EXPECT_TRUE(QTest::qWaitFor([&] { return selected() == QSet<QUrl>{url("b.txt")}; }));

        QTest::keySequence(window->windowHandle(), rename->shortcut());
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->renamingItemID() == url("b.txt"); }));
        model->setRenamingItemID(std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view()->keyboardTarget()->hasFocus(); }));

        QTest::keyClick(window->windowHandle(), test.next, Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return selected() == QSet<QUrl>{url("b.txt"), url("c.txt")}; }));

        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return selected().size() == 4; }))
            << selected().size();
        model->setSelectedItemIDs({});
    }
}

// A select-all travels as one range: the table's selection model holds one, a marquee over rows
// adds one, the grid keeps one run, and the inspector takes the listing itself rather than a copy
// of every item.
TEST_F(MainWindowItemKeysTest, ASelectAllStaysOneRangeAllTheWay)
{
    FileTableView* table = openManyInTable();
    ASSERT_TRUE(table);
    FileListViewModel* model = leftModel();
    auto* inspector = window->findChild<RightSidebarView*>();
    ASSERT_TRUE(inspector && inspector->isVisible());

    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs().size() == 300; }));
    EXPECT_EQ(table->selectionModel()->selection().size(), 1);
    EXPECT_EQ(inspector->selectedItems().constData(), model->displayItems().constData());

    // A marquee from the blank part of the first rows down over five of them.
    const QRect first = table->visualRect(table->tableModel().index(0, 0));
    const QPoint start(first.right() - 4, first.center().y());
    ASSERT_TRUE(table->isEmptyRowArea(start, 0));
    QTest::mousePress(table->viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(table->viewport(), start + QPoint(-2, 4 * first.height()));
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {},
                        start + QPoint(-2, 4 * first.height()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs().size() == 5; }))
        << model->selectedItemIDs().size();
    EXPECT_EQ(table->selectionModel()->selection().size(), 1);

    TestSupport::childAction(window->menuBar(), "menu.view_as_icon")->trigger();
    IconCollectionView* grid = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            grid = view() && view()->iconView() ? view()->iconView()->findChild<IconCollectionView*>()
                                                : nullptr;
            return grid && grid->hasFocus() && grid->inputs().items.size() == 300;
        },
        20000));
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs().size() == 300; }));
    EXPECT_EQ(grid->selectionState().selected().runs().size(), 1u);
}

// A full list has no room below its rows: after a select-all, a right click right of the last
// column is the folder's empty space, as a left click there is, and offers the folder's menu.
TEST_F(MainWindowItemKeysTest, ARightClickBesideTheColumnsOffersTheFoldersMenu)
{
    FileTableView* table = openManyInTable();
    ASSERT_TRUE(table);
    FileListViewModel* model = leftModel();
    QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs().size() == 300; }));

    struct Case {
        const char* name;
        QPoint at;
        qsizetype selected;
        const char* offered;
        const char* absent;
    };
    const int y = table->visualRect(table->tableModel().index(3, 0)).center().y();
    ASSERT_LT(table->columnsRight() + 20, table->viewport()->width());
    const Case cases[] = {
        {"on a selected row", QPoint(40, y), 300, "filelist.menu.move_to_trash",
         "filelist.menu.new_folder"},
        {"beside the columns", QPoint(table->columnsRight() + 20, y), 0,
         "filelist.menu.new_folder", "filelist.menu.move_to_trash"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, test.at,
                                table->viewport()->mapToGlobal(test.at));
        QApplication::sendEvent(table->viewport(), &event);
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        EXPECT_EQ(model->selectedItemIDs().size(), test.selected);
        EXPECT_TRUE(TestSupport::childAction(menu, test.offered));
        EXPECT_FALSE(TestSupport::childAction(menu, test.absent));
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !QApplication::activePopupWidget(); }));
    }
}

} // namespace

// In the column browser the Edit menu's commands act on the focused column's selection, so they
// are enabled by it, not by what the list had selected before the switch.
TEST_F(MainWindowItemKeysTest, TheColumnBrowsersCommandsFollowItsFocusedColumn)
{
    // The Trash job goes through the app's transfer queue.
    AppRuntime::setTransferCenter(&center);
    const auto noQueue = qScopeGuard([] { AppRuntime::setTransferCenter(nullptr); });
    leftModel()->setSelectedItemIDs({url("a.txt")});
    QAction* trash = TestSupport::childAction(window->menuBar(), "filelist.menu.move_to_trash");
    ASSERT_TRUE(trash);
    TestSupport::childAction(window->menuBar(), "menu.view_as_column")->trigger();
    FileListViewModel* column = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ColumnPane* pane = view() && view()->columnView() ? view()->columnView()->pane(0)
                                                              : nullptr;
            column = pane ? &pane->controller().model() : nullptr;
            return column && column->displayItems().size() == 4;
        },
        20000));

    column->setSelectedItemIDs({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !trash->isEnabled(); }, 20000));
    column->setSelectedItemIDs({url("b.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return trash->isEnabled(); }, 20000));
    trash->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(url("b.txt").toLocalFile()); },
                                20000));
    EXPECT_TRUE(QFileInfo::exists(url("a.txt").toLocalFile()));
}

// A Trash job lives in the app's queue, not in the tab it started from: closing that tab while
// the job waits for the disk leaves the job to end there, its progress finished, the item in the
// Trash and the other tab untouched.
TEST_F(MainWindowItemKeysTest, ClosingTheTabOfARunningTrashJobLetsTheJobEnd)
{
    AppRuntime::setTransferCenter(&center);
    const auto noQueue = qScopeGuard([] { AppRuntime::setTransferCenter(nullptr); });
    const TabStatePtr first = window->coordinator().activeTab(PanelID::left);
    TestSupport::childAction(window->menuBar(), "menu.new_tab")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeTab(PanelID::left) != first; }, 20000));
    window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("keys")), PanelID::left);
    QPointer<FileListViewModel> trashing = leftModel();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !trashing->isLoading() && trashing->displayItems().size() == 4; }, 20000));
    trashing->setSelectedItemIDs({url("c.txt")});

    auto hold = std::make_unique<TestSupport::PoolHold>(*BlockingWorkPool::instance());
    ASSERT_TRUE(QTest::qWaitFor([&] { return hold->allHeld(); }, 20000));
    TestSupport::childAction(window->menuBar(), "filelist.menu.move_to_trash")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !center.jobs().isEmpty()
                   && center.jobs().first()->state() == TransferJob::State::active;
        },
        20000));
    const QPointer<FileTransferProgress> progress = center.jobs().first()->progress();
    TestSupport::childAction(window->menuBar(), "menu.close_tab")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->coordinator().activeTab(PanelID::left) == first; }, 20000));
    hold.reset();

    EXPECT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty() && !progress; }, 20000));
    EXPECT_FALSE(QFileInfo::exists(url("c.txt").toLocalFile()));
    EXPECT_FALSE(QDir(FreedesktopTrash().homeTrashPath() + "/files")
                     .entryList({"c*.txt"}, QDir::Files)
                     .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(url("a.txt").toLocalFile()));
}
