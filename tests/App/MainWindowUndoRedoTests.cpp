#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/UI/WrappedTextView.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/RightSidebar/Views/RightSidebarView.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

constexpr int kWait = 20'000;

class MainWindowUndoRedoTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        undo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.undo"));
        redo = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.redo"));
        ASSERT_TRUE(undo && redo);
    }

    qsizetype entries() const { return store->mainContext().fetch<BookmarkItem>().size(); }

    static QString named(const char* pattern, const char* step)
    {
        return L10n::format(QString::fromLatin1(pattern), {L10n::text(step)});
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    std::unique_ptr<MainWindow> window;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
};

} // namespace

// Edit's Undo and Redo name the deck's step each would take, and the desktop's keys reach them:
// Ctrl+Z, then Ctrl+Shift+Z or Ctrl+Y.
TEST_F(MainWindowUndoRedoTest, UndoAndRedoNameTheDecksStepAndTheirKeysReachIt)
{
    EXPECT_EQ(undo->text(), L10n::text("menu.undo"));
    EXPECT_EQ(redo->text(), L10n::text("menu.redo"));
    EXPECT_FALSE(redo->isEnabled());

    QAction* addToDeck =
        TestSupport::childAction(window->toolbar().toolBar(), "toolbar.add_to_tessaplume");
    ASSERT_TRUE(addToDeck);
    for (const QKeyCombination again :
         {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, Qt::ControlModifier | Qt::Key_Y}) {
        addToDeck->trigger();
        ASSERT_EQ(entries(), 1);
        EXPECT_EQ(undo->text(), named("menu.undo_named %@", "undo.add_bookmark"));

        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(entries(), 0);
        EXPECT_TRUE(redo->isEnabled());
        EXPECT_EQ(redo->text(), named("menu.redo_named %@", "undo.add_bookmark"));

        press(again.key(), again.keyboardModifiers());
        EXPECT_EQ(entries(), 1) << QKeySequence(again).toString().toStdString();
        // A restored entry leaves nothing to redo.
        EXPECT_FALSE(redo->isEnabled());
        EXPECT_EQ(redo->text(), L10n::text("menu.redo"));
        for (BookmarkItem* item : store->mainContext().fetch<BookmarkItem>())
            window->deck().remove(BookmarkNode::item(item));
        window->undoStack().clear();
    }

    // The menu items act as the keys do.
    addToDeck->trigger();
    undo->trigger();
    EXPECT_EQ(entries(), 0);
    redo->trigger();
    EXPECT_EQ(entries(), 1);
    window->deck().remove(BookmarkNode::item(store->mainContext().fetch<BookmarkItem>().first()));
    EXPECT_EQ(undo->text(), named("menu.undo_named %@", "undo.remove_bookmark"));
    undo->trigger();
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(redo->isEnabled());
}

// While a text field has the focus Undo and Redo are the field's own: enabled only for typing it
// can take back or do again, not for the deck's or the journal's steps, which come back with the
// list's focus. So Undo is not offered after a search with nothing typed, nor in the inspector's
// read-only texts.
TEST_F(MainWindowUndoRedoTest,
       UndoAndRedoAreEnabledOnlyForWhatTheFocusedFieldOrTheJournalCanTakeBack)
{
    QAction* toolbarUndo = TestSupport::childAction(window->toolbar().toolBar(), "toolbar.undo");
    ASSERT_TRUE(toolbarUndo);
    TestSupport::writeFile(dir->filePath("listing/notes.txt"), "notes");
    const QUrl folder = QUrl::fromLocalFile(dir->filePath("listing"));
    window->coordinator().setActivePanel(PanelID::left);
    FileListViewModel* model = TestSupport::showInPanel(*window, PanelID::left, folder, 1);
    EXPECT_FALSE(toolbarUndo->isEnabled()) << "nothing done yet";
    QAction* addToDeck =
        TestSupport::childAction(window->toolbar().toolBar(), "toolbar.add_to_tessaplume");
    ASSERT_TRUE(addToDeck);
    addToDeck->trigger();
    ASSERT_EQ(entries(), 1);
    EXPECT_TRUE(toolbarUndo->isEnabled());

    press(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }, kWait));
    EXPECT_FALSE(toolbarUndo->isEnabled()) << "the empty search field has nothing to take back";
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClicks(field, QStringLiteral("not"));
    EXPECT_TRUE(toolbarUndo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    toolbarUndo->trigger();
    EXPECT_NE(field->text(), QStringLiteral("not"));
    EXPECT_EQ(entries(), 1) << "the deck's step is not the field's";
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("not"));
    EXPECT_FALSE(redo->isEnabled());

    // A read-only text takes the keys too, and can take back nothing.
    press(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !model->search().isActive() && model->displayItems().size() == 1; }, kWait));
    press(Qt::Key_F11, Qt::NoModifier);
    model->setSelectedItemIDs({QUrl::fromLocalFile(dir->filePath("listing/notes.txt"))});
    WrappedTextView* path = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (WrappedTextView* value :
                 window->rightSidebarView()->findChildren<WrappedTextView*>())
                if (value->isVisible() && value->text() == dir->filePath("listing/notes.txt"))
                    path = value;
            return path != nullptr;
        },
        kWait));
    path->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return path->hasFocus(); }, kWait));
    EXPECT_FALSE(toolbarUndo->isEnabled());

    // Back in the list the deck's step is there to undo.
    for (ActiveTabView* view : window->findChildren<ActiveTabView*>())
        if (view->model() == model)
            view->keyboardTarget()->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return toolbarUndo->isEnabled(); }, kWait));
    toolbarUndo->trigger();
    EXPECT_EQ(entries(), 0);
}
