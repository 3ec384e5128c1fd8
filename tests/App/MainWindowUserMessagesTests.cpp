#include "App/MainWindow.h"
#include "Common/UI/RenameTextField.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/PathBar/ViewModels/PathBarComponents.h"
#include "Features/PathBar/Views/PathBarView.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDir>
#include <QMouseEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What the window tells a user who does something it refuses or that it names itself.
class MainWindowUserMessagesTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        TestSupport::writeFile(dir->filePath(QStringLiteral("work/a.txt")), "a");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 700);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->coordinator().setActivePanel(PanelID::left);
    }

    FileListViewModel* leftModel() const
    {
        return qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
    }

    // The "work" folder in the left panel's table, once it lists its one file; null if it never
    // does.
    FileTableView* showWork()
    {
        window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("work")), PanelID::left);
        FileListViewModel* model = leftModel();
        FileTableView* table = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                for (auto* view : window->findChildren<ActiveTabView*>())
                    if (view->model() == model && view->listView())
                        table = view->listView()->table();
                return table && table->tableModel().rowCount() == 1;
            },
            20000);
        return shown ? table : nullptr;
    }

    QMessageBox* shownMessage() const
    {
        for (auto* box : window->findChildren<QMessageBox*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

// A name refused for its slash is quoted whole in the message, as typed, and the file keeps its name.
TEST_F(MainWindowUserMessagesTest, ARefusedNameIsQuotedAsTyped)
{
    const QUrl file = QUrl::fromLocalFile(dir->filePath(QStringLiteral("work/a.txt")));
    FileListViewModel* model = leftModel();
    FileTableView* table = showWork();
    ASSERT_TRUE(table);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }, 20000));
    QTest::qWait(50); // the view takes the listing on its next turn
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(table->tableModel().index(0, 0)).topLeft() + QPoint(30, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->selectedItemIDs() == QSet<QUrl>{file}; }));

    QAction* rename = TestSupport::childAction(window->menuBar(), "filelist.menu.rename");
    ASSERT_TRUE(rename);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rename->isEnabled(); }, 20000));
    QTest::keySequence(window->windowHandle(), rename->shortcut());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->renamingItemID() == file; }, 20000));

    RenameTextField* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (auto* shown : window->findChildren<RenameTextField*>())
                if (shown->isVisible())
                    field = shown;
            return field != nullptr;
        },
        20000));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x/y.txt"));
    QTest::keyClick(field, Qt::Key_Return);

    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shownMessage()); }, 20000));
    EXPECT_TRUE(box->text().contains(QStringLiteral("“x/y.txt”"))) << box->text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(file.toLocalFile()));
    box->accept();
}

// The home Trash's items live in a folder named "files" in the user's data folder; the window, its
// tab and its path bar call it what the sidebar does, and the recent folders leave it out: the
// sidebar has a row of its own for it.
TEST_F(MainWindowUserMessagesTest, TheTrashGoesByItsNameInTitles)
{
    const QString trashItems =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files";
    ASSERT_TRUE(QDir().mkpath(trashItems));
    const QString trash = L10n::text("sidebar.trash");
    ASSERT_NE(trash, QStringLiteral("sidebar.trash"));

    window->coordinator().navigate(QUrl::fromLocalFile(trashItems), PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == trash; }, 20000))
        << window->windowTitle().toStdString();
    EXPECT_EQ(window->coordinator().activeTab(PanelID::left)->displayName(), trash);
    const auto pathBarNames = [&] {
        QStringList names;
        for (auto* view : window->findChildren<ActiveTabView*>())
            if (view->isVisible())
                for (const PathBarComponents::Component& chip : view->pathBar()->components())
                    if (chip.kind != PathBarComponents::Component::Kind::collapsedToggle)
                        names << chip.name;
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return pathBarNames() == QStringList{trash}; }, 20000))
        << pathBarNames().join(u',').toStdString();
    const auto recentRows = [&] {
        QStringList paths;
        window->sidebar()->rebuildNow();
        for (auto* row : window->sidebar()->findChildren<SidebarRow*>())
            if (row->objectName().startsWith(QStringLiteral("recent:")))
                paths << row->objectName().mid(7);
        return paths;
    };
    // A folder visited after the Trash is listed; the Trash is not.
    const QString after = dir->filePath("after");
    ASSERT_TRUE(QDir().mkpath(after));
    window->coordinator().navigate(QUrl::fromLocalFile(after), PanelID::left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recentRows().contains(after); }, 20000))
        << recentRows().join(u',').toStdString();
    EXPECT_FALSE(recentRows().contains(trashItems)) << recentRows().join(u',').toStdString();
}

// Dragging the sidebar's divider far into the window widens the sidebar as far as it goes and
// no further: the divider stays at its edge, with no blank strip before the panes.
TEST_F(MainWindowUserMessagesTest, TheSidebarDividerStopsWhereTheSidebarDoes)
{
    SidebarView* sidebar = window->sidebar();
    ASSERT_TRUE(sidebar);
    QSplitter* split = nullptr;
    for (auto* candidate : window->findChildren<QSplitter*>())
        if (candidate->count() > 1 && candidate->widget(0)->isAncestorOf(sidebar))
            split = candidate;
    ASSERT_TRUE(split);

    QSplitterHandle* handle = split->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(600, 0)),
                     handle->mapToGlobal(QPointF(grip + QPoint(600, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(600, 0));

    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->width() == sidebar->maximumWidth(); }, 20000))
        << sidebar->width();
    EXPECT_EQ(split->widget(0)->width(), sidebar->width());
}

// The folder menu's hint for the enclosing folder is the key the window carries out, as in the
// Go menu; a key that does nothing here would send a keyboard user nowhere.
TEST_F(MainWindowUserMessagesTest, TheFolderMenuHintsTheKeysTheGoMenuUses)
{
    FileTableView* table = showWork();
    ASSERT_TRUE(table);
    QAction* goMenuUp = TestSupport::childAction(window->menuBar(), "filelist.menu.go_up");
    ASSERT_TRUE(goMenuUp && !goMenuUp->shortcut().isEmpty());

    const QPoint blank(40, table->viewport()->height() - 10);
    ASSERT_FALSE(table->indexAt(blank).isValid());
    QContextMenuEvent event(QContextMenuEvent::Mouse, blank, table->viewport()->mapToGlobal(blank));
    QApplication::sendEvent(table->viewport(), &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    QAction* up = TestSupport::childAction(menu, "filelist.menu.go_up");
    ASSERT_TRUE(up);
    EXPECT_EQ(up->shortcut(), goMenuUp->shortcut()) << up->shortcut().toString().toStdString();
    menu->close();
}

// A folder is watched a moment after it is listed; what changes in that moment still shows.
TEST_F(MainWindowUserMessagesTest, AFileThatArrivesJustAfterTheListingShows)
{
    window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("work")), PanelID::left);
    FileListViewModel* model = leftModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->displayItems().size() == 1; }, 20000));
    TestSupport::writeFile(dir->filePath(QStringLiteral("work/arrived.txt")), "new");
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->displayItems().size() == 2; }, 20000))
        << model->displayItems().size();
}

} // namespace
