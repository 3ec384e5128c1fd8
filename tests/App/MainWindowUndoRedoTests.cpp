#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/DeckViewModel.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"

#include <QApplication>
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
