/*
 * Puts a dialog over the right one of two panels, answers it by key or by click, and checks that
 * the keyboard works in that panel again without a click. A single table-driven test builds a new
 * window for each case, and two helpers find the menu action and the visible view of a panel's
 * active tab. Focus has to settle in the right panel before the command runs, since that is the
 * state the dialog must give back. The closing Ctrl+T counts the tabs on both sides to show which
 * panel received the key.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/PathBar/Views/GoToFolderSheet.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks at the direct actions of the menu bar's menus and does not descend into submenus. Returns
// null when no action carries the object name, which the caller asserts against.
QAction* menuCommand(MainWindow& window, const QString& name)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (const QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions())
                if (action->objectName() == name)
                    return action;
        }
    }
    return nullptr;
}

class MainWindowFocusTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // A fatal assertion returns just from the function it stands in, so without this wrapper
        // the set-up would carry on after openAppState had failed.
        ASSERT_NO_FATAL_FAILURE(openAppState());
        for (const char* name : {"a.txt", "b.txt"})
            TestSupport::writeFile(dir->filePath(QStringLiteral("left/") + name), "x");
        for (const char* name : {"d.txt", "e.txt", "f.txt", "inner/g.txt", "inner/h.txt"})
            TestSupport::writeFile(dir->filePath(QStringLiteral("right/") + name), "x");
    }

    ActiveTabView* viewOf(MainWindow& window, PanelID panel)
    {
        // The view is matched by the model it shows, because both panels have views of the same
        // class. The panel must have an active tab, as the pointer is used unchecked.
        QObject* model = window.coordinator().activeTab(panel)->viewModel();
        for (auto* view : window.findChildren<ActiveTabView*>())
            if (view->model() == model && view->isVisible())
                return view;
        return nullptr;
    }
};

// A dialog over the right panel of two closes; the right panel's keys and the window's shortcuts
// act at once, without a click.
TEST_F(MainWindowFocusTest, KeysActInThePanelThatHadThemOnceItsDialogCloses)
{
    enum class Close { submit, cancel };
    struct Case {
        const char* name;
        FileListViewMode mode;
        const char* command;
        Close close;
    };
    const Case cases[] = {
        {"go to folder, a folder typed", FileListViewMode::list, "menu.go_to_folder",
         Close::submit},
        {"go to folder, cancelled", FileListViewMode::list, "menu.go_to_folder", Close::cancel},
        {"go to folder in columns", FileListViewMode::column, "menu.go_to_folder", Close::submit},
        {"delete immediately, confirmed", FileListViewMode::list, "menu.delete_immediately",
         Close::submit},
        {"delete immediately, cancelled", FileListViewMode::list, "menu.delete_immediately",
         Close::cancel},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        MainWindow window(MainWindow::Services{*store, *workspaces, center, *defaults});
        window.resize(1400, 900);
        window.show();
        window.setPaneMode(PaneStartupMode::dual);
        NavigationCoordinator& coordinator = window.coordinator();
        coordinator.navigate(QUrl::fromLocalFile(dir->filePath("left")), PanelID::left);
        coordinator.navigate(QUrl::fromLocalFile(dir->filePath("right")), PanelID::right);
        coordinator.activeTab(PanelID::right)->setViewMode(test.mode);
        QApplication::setActiveWindow(&window);
        // A widget reports focus only while its window is active, so the focus check below depends
        // on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        coordinator.setActivePanel(PanelID::right);
        ActiveTabView* right = viewOf(window, PanelID::right);
        ASSERT_TRUE(right);
        auto* model =
            qobject_cast<FileListViewModel*>(coordinator.activeTab(PanelID::right)->viewModel());
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->displayItems().size() == 4; }, 10000));
        // The keyboard target can be null while the view is still being set up, so it is tested
        // before its focus is.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return right->keyboardTarget() && right->keyboardTarget()->hasFocus(); }, 10000));
        model->setSelectedItemIDs({QUrl::fromLocalFile(dir->filePath("right/d.txt"))});

        QAction* command = menuCommand(window, QString::fromLatin1(test.command));
        ASSERT_TRUE(command);
        command->trigger();
        // The user sees the dialog before answering it.
        QDialog* dialog = right->goToFolderSheet();
        if (!dialog)
            dialog = right->findChild<QMessageBox*>("deleteImmediatelyConfirmation");
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // The pointer turns null if the dialog is deleted on closing, so the wait below can test
        // it without touching a freed object.
        const QPointer<QDialog> open(dialog);
        if (GoToFolderSheet* sheet = right->goToFolderSheet()) {
            // The path is filled in for both answers. Return submits it, while Escape has to leave
            // the dialog with the text still in the field.
            sheet->field()->setText(dir->filePath("right/inner"));
            QTest::keyClick(sheet->field(),
                            test.close == Close::submit ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            auto* box = static_cast<QMessageBox*>(dialog);
            for (QAbstractButton* button : box->buttons()) {
                const bool confirm = box->buttonRole(button) == QMessageBox::DestructiveRole;
                // Both sides are booleans: a submit case clicks the button with the destructive
                // role, a cancel case clicks what does not have that role.
                if (confirm == (test.close == Close::submit))
                    button->click();
            }
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The path is checked off the main thread: the sheet closes when it answers.
                if (open && open->isVisible())
                    return false;
                // Read again on each poll, so a target replaced while the folder changes is still
                // found.
                QWidget* target = right->keyboardTarget();
                return QApplication::activeWindow() == &window && target && target->hasFocus();
            },
            10000));

        const int tabs = coordinator.tabs(PanelID::right).size();
        // Sent to the window handle and not to a chosen widget, so Qt itself decides where the key
        // goes, as with a real key press.
        QTest::keyClick(window.windowHandle(), Qt::Key_T, Qt::ControlModifier);
        EXPECT_EQ(coordinator.tabs(PanelID::right).size(), tabs + 1);
        EXPECT_EQ(coordinator.tabs(PanelID::left).size(), 1);
    }
}

} // namespace
