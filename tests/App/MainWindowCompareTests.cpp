/*
 * Drives folder comparison through the real main window: two folders are shown side by side, the
 * menu command opens the compare window on them, and its model runs the comparison. The tests then
 * act on the differences through the list and its row menus, and check the outcome on disk, in the
 * panels or in the recorded open requests. The compare window is reached through a shared
 * controller, so the fixture must close it after each test. Listing, comparing and copying finish
 * asynchronously, which is why nearly every step is followed by a wait.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TabState.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/Compare/Views/CompareView.h"
#include "Features/Compare/Views/CompareWindowController.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/PanelListing.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

// In milliseconds, and an upper limit: a wait returns as soon as its condition holds, so only a
// failing check takes this long.
constexpr int kWait = 20'000;

// The real window with "L" on the left and "R" on the right.
class MainWindowCompareTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
        // Files the app opens end up here: the address is recorded and success reported, so no
        // application is started.
        WorkspaceOpener::setHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
        window = showDualPaneWindow();
    }

    void TearDown() override
    {
        // The controller outlives the fixture, so a compare window left open would still be there
        // for the next test. It has to be gone before the main window is destroyed.
        if (CompareView* compare = CompareWindowController::shared().window())
            compare->close();
        EXPECT_TRUE(
            QTest::qWaitFor([] { return !CompareWindowController::shared().window(); }, kWait));
        window.reset();
        WorkspaceOpener::setHandler({});
        AppRuntime::setTransferCenter(nullptr);
    }

    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    FileListViewModel* show(PanelID panel, const QString& relative, int items)
    {
        return TestSupport::showInPanel(*window, panel, url(relative), items);
    }

    std::unique_ptr<MainWindow> window;
    QList<QUrl> opened;
};

} // namespace

TEST_F(MainWindowCompareTest, TheTwoPanesAreThePairAndEachDifferenceCanBeActedOn)
{
    // Three kinds of entry: equal on both sides, different on both sides ("left" has 4 bytes,
    // "right" has 5), and present only on the left.
    TestSupport::writeFile(path("L/same.txt"), "same");
    TestSupport::writeFile(path("R/same.txt"), "same");
    TestSupport::writeFile(path("L/changed.txt"), "left");
    TestSupport::writeFile(path("R/changed.txt"), "right");
    TestSupport::writeFile(path("L/Docs/only-left.txt"), "mine");
    // With the folder on both sides, the difference is the file inside it, "Docs/only-left.txt",
    // and not the whole folder.
    QDir().mkpath(path("R/Docs"));
    // Each panel lists three entries: same.txt, changed.txt and Docs. The nested file does not
    // count.
    show(PanelID::left, "L", 3);
    show(PanelID::right, "R", 3);
    window->coordinator().setActivePanel(PanelID::left);

    // With nothing chosen, the menu command offers the two panes' folders as the pair.
    QAction* compare = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->objectName() == QStringLiteral("menu.compare"))
            compare = action;
    }
    ASSERT_TRUE(compare);
    compare->trigger();
    CompareView* view = CompareWindowController::shared().window();
    ASSERT_TRUE(view);
    CompareViewModel& model = view->viewModel();
    EXPECT_EQ(model.mode(), CompareViewModel::Mode::folder);
    EXPECT_EQ(model.firstURL(), url("L"));
    EXPECT_EQ(model.secondURL(), url("R"));
    ASSERT_TRUE(model.canRun());
    model.run();
    // The outcome is tested as well as the running flag, so a run that ended without a result does
    // not pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRunning() && model.outcome(); }, kWait));
    const QList<CompareDifference>& differences = model.outcome()->result.differences;
    // Gives the position in the result, or -1 when the path is not a difference. The same number
    // is used as the row in the list below, which relies on the list keeping the result's order.
    const auto rowOf = [&](const QString& relative) {
        for (qsizetype i = 0; i < differences.size(); ++i) {
            if (differences[i].relativePath == relative)
                return int(i);
        }
        return -1;
    };
    const int onlyLeft = rowOf("Docs/only-left.txt");
    const int changed = rowOf("changed.txt");
    ASSERT_GE(onlyLeft, 0);
    ASSERT_GE(changed, 0);

    // A double click opens the item in its application.
    auto* list = view->findChild<QTreeWidget*>(QStringLiteral("differences"));
    ASSERT_TRUE(list);
    // The signal is emitted directly instead of simulating the mouse, so the check does not depend
    // on how the desktop activates items.
    emit list->itemActivated(list->topLevelItem(changed), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, kWait));
    EXPECT_EQ(opened, QList<QUrl>{url("L/changed.txt")});

    // The item missing on the right is copied there, into the matching folder.
    std::unique_ptr<QMenu> menu(view->makeRowMenu(differences[onlyLeft], nullptr));
    QAction* copy = menu->findChild<QAction*>(QStringLiteral("compare.copy_to_second"));
    ASSERT_TRUE(copy);
    copy->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(path("R/Docs/only-left.txt")); }, kWait));
    EXPECT_TRUE(QFile::exists(path("L/Docs/only-left.txt")));
    // The copied file can exist before its job has ended, so the job list is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return center.jobs().isEmpty(); }, kWait));

    // The right side's version is shown in a panel, selected.
    std::unique_ptr<QMenu> other(view->makeRowMenu(differences[changed], nullptr));
    QAction* reveal = other->findChild<QAction*>(QStringLiteral("compare.reveal_second"));
    ASSERT_TRUE(reveal);
    reveal->trigger();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again on every poll, because the navigation may change the active tab or
            // its model. The selection must be exactly the one file.
            const TabStatePtr tab = window->coordinator().activeTab();
            const auto* shown = qobject_cast<FileListViewModel*>(tab->viewModel());
            return shown && shown->currentURL() == url("R")
                   && shown->selectedItemIDs() == QSet<QUrl>{url("R/changed.txt")};
        },
        kWait));
}

// The compare window is a window of the app like the others: idle, Escape and Ctrl+W close it,
// and the app's own commands (Settings, New Window) answer their keys from it.
TEST_F(MainWindowCompareTest, KeysInTheCompareWindowCloseItAndReachTheAppsCommands)
{
    QAction* compareItem = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.compare"));
    ASSERT_TRUE(compareItem);
    const auto openCompare = [&]() -> CompareView* {
        compareItem->trigger();
        CompareView* compare = CompareWindowController::shared().window();
        if (!compare)
            return nullptr;
        // Shortcuts are matched against the active window, so the keys are sent only once the
        // compare window has become active.
        QApplication::setActiveWindow(compare);
        return QTest::qWaitForWindowActive(compare) ? compare : nullptr;
    };
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL, Qt::Key_W)}) {
        CompareView* compare = openCompare();
        ASSERT_TRUE(compare);
        // The key goes to the focused widget, as a real one would, and to the window itself when
        // nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : compare,
                        keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(QTest::qWaitFor([] { return !CompareWindowController::shared().window(); },
                                    kWait))
            << QKeySequence(keys).toString().toStdString();
    }

    // Ctrl+, opens Settings; Ctrl+N (File › New Window, which is never greyed) brings the main
    // window back to the front.
    EXPECT_TRUE(
        TestSupport::childAction(window->menuBar(), QStringLiteral("menu.new_window"))->isEnabled());
    // The loop above closed the window both times, so a new one is opened for the commands that
    // leave it open.
    CompareView* compare = openCompare();
    ASSERT_TRUE(compare);
    QTest::keyClick(compare, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return SettingsView::current() != nullptr; }, kWait));
    if (SettingsView* settings = SettingsView::current())
        settings->close();
    // Settings may have taken the activation; Ctrl+N has to come from the compare window for the
    // check to mean anything.
    QApplication::setActiveWindow(compare);
    ASSERT_TRUE(QTest::qWaitForWindowActive(compare));
    QTest::keyClick(compare, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); },
                                kWait));
}

// Every name is compared, listed as the file list shows it, and copied across by its bytes,
// in folders whose own names are not text.
TEST_F(MainWindowCompareTest, EveryNameIsListedAsShownAndCopiedByItsBytes)
{
    // A lone E9 byte is not valid UTF-8, so these folder names cannot be decoded as ordinary text.
    // The folders are therefore made with the system call on raw bytes.
    const QByteArray left = ByteNames::bytes(dir->path()) + "/L\xE9";
    const QByteArray right = ByteNames::bytes(dir->path()) + "/R\xE9";
    ASSERT_EQ(::mkdir(left.constData(), 0755), 0);
    ASSERT_EQ(::mkdir(right.constData(), 0755), 0);
    // Runs also when an assertion leaves the test early, and removes the trees by their raw names.
    const auto cleanUp = qScopeGuard([&] {
        ByteNames::removeTree(left);
        ByteNames::removeTree(right);
    });
    // Each file contains its own label, so the copy can later be matched to the right source by
    // content and not just by name.
    for (const ByteNames::Name& name : ByteNames::table())
        ASSERT_TRUE(ByteNames::writeRaw(left + '/' + name.bytes, name.label));
    const int count = int(ByteNames::table().size());
    ASSERT_TRUE(TestSupport::showInPanel(*window, PanelID::left,
                                         QUrl::fromLocalFile(ByteNames::text(left)), count));
    ASSERT_TRUE(TestSupport::showInPanel(*window, PanelID::right,
                                         QUrl::fromLocalFile(ByteNames::text(right)), 0));
    window->coordinator().setActivePanel(PanelID::left);
    QAction* compare = nullptr;
    for (QAction* action : window->menuBar()->findChildren<QAction*>()) {
        if (action->objectName() == QStringLiteral("menu.compare"))
            compare = action;
    }
    ASSERT_TRUE(compare);
    compare->trigger();
    CompareView* view = CompareWindowController::shared().window();
    ASSERT_TRUE(view);
    CompareViewModel& model = view->viewModel();
    ASSERT_TRUE(model.canRun());
    model.run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isRunning() && model.outcome(); }, kWait));
    const QList<CompareDifference> differences = model.outcome()->result.differences;
    // The right folder is empty, so every file on the left is one difference.
    ASSERT_EQ(differences.size(), count);
    auto* list = view->findChild<QTreeWidget*>(QStringLiteral("differences"));
    ASSERT_TRUE(list);
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        rows << list->topLevelItem(row)->text(0);
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        const QString text = ByteNames::text(name.bytes);
        // The list shows the displayed form of the name, while the difference below is found by
        // its undecorated path text. The two can differ, so both are checked.
        EXPECT_TRUE(rows.contains(FileNameBytes::displayed(text)));
        const auto found = std::ranges::find_if(
            differences, [&](const CompareDifference& each) { return each.relativePath == text; });
        ASSERT_NE(found, differences.end());
        std::unique_ptr<QMenu> menu(view->makeRowMenu(*found, nullptr));
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("compare.copy_to_second"));
        ASSERT_TRUE(copy);
        copy->trigger();
        // Waiting for the jobs to end as well keeps one copy from overlapping the next.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return ByteNames::readRaw(right + '/' + name.bytes) == name.label
                       && center.jobs().isEmpty();
            },
            kWait));
    }
    // An equal count shows that no copy left an extra entry under an altered name.
    EXPECT_EQ(ByteNames::entries(right).size(), count);
}
