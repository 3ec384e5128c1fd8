#include "App/MainWindow.h"
#include "App/MainWindowToolbar.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/ByteNames.h"
#include "Support/DesktopStandIns.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Request = DesktopStandIns::Request;

// The real window on a folder of two files, both selected in the left panel; what its commands
// hand to the desktop reaches the test's stand-ins for the desktop's programs.
class MainWindowDesktopProgramsTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        folder = dir->filePath(QStringLiteral("listing"));
        for (const QString& name : {QStringLiteral("alpha.txt"), QStringLiteral("beta notes.md")}) {
            TestSupport::writeFile(folder + u'/' + name, "x");
            items << QUrl::fromLocalFile(folder + u'/' + name);
        }
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1400, 900);
        window->show();
        NavigationCoordinator& coordinator = window->coordinator();
        coordinator.setActivePanel(PanelID::left);
        coordinator.navigate(QUrl::fromLocalFile(folder), PanelID::left);
        // Looked up afresh on each call, and null while the active tab has no view model of this
        // type, so the waits below test it before using it.
        const auto model = [&] {
            return qobject_cast<FileListViewModel*>(coordinator.activeTab()->viewModel());
        };
        // The selection is made by item, so it waits until loading has ended and the last file
        // written is listed.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model() && !model()->isLoading() && model()->item(items.last()); },
            20000));
        model()->setSelectedItemIDs({items.begin(), items.end()});
        before = DesktopStandIns::requests().size();
    }

    void TearDown() override
    {
        // A test may end with the share menu still open; it is closed here before the window goes.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        window.reset();
    }

    // The requests the stand-ins got since the window was set up, once there are `count`.
    QList<Request> newRequests(qsizetype count) const
    {
        // Refilled on every poll with the log from `before` on: with 3 requests noted earlier and
        // 4 logged now, mid(3) yields the one new request. A timeout records a failure but still
        // returns what came, and more than `count` may come back, so callers assert the exact size
        // before using first().
        QList<Request> made;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                made = DesktopStandIns::requests().mid(before);
                return made.size() >= count;
            },
            30000))
            << "the desktop was asked " << made.size() << " times";
        return made;
    }

    QString folder;
    // In the order written, which is also the order the tests expect in a request's arguments.
    QList<QUrl> items;
    std::unique_ptr<MainWindow> window;
    qsizetype before = 0;
};

} // namespace

// File ▸ Show in File Manager asks the desktop's file manager, over the session bus, to show the
// selected items; the bus starts it for the request.
TEST_F(MainWindowDesktopProgramsTest, ShowInFileManagerAsksTheFileManagerForTheSelectedItems)
{
    QAction* reveal = TestSupport::childAction(window->menuBar(), "filelist.menu.reveal_in_file_manager");
    ASSERT_TRUE(reveal);
    ASSERT_TRUE(reveal->isEnabled());
    reveal->trigger();
    const QList<Request> made = newRequests(1);
    ASSERT_EQ(made.size(), 1);
    // The expected arguments are the method's name, then one encoded URL per item, so the space in
    // "beta notes.md" is expected as %20.
    QStringList asked{QStringLiteral("ShowItems")};
    for (const QUrl& item : std::as_const(items))
        asked << item.toString(QUrl::FullyEncoded);
    // The working directory is copied from the request itself, which leaves it out of the
    // comparison.
    EXPECT_EQ(made.first(), (Request{DesktopStandIns::fileManagerService,
                                     made.first().workingDirectory, asked}));
}

// The toolbar's terminal starts the system's terminal in the folder shown, with no command.
TEST_F(MainWindowDesktopProgramsTest, TheToolbarsTerminalStartsInTheFolderShown)
{
    QAction* terminal = TestSupport::childAction(window->toolbar().toolBar(),
                                                 QStringLiteral("toolbar.open_in_terminal"));
    ASSERT_TRUE(terminal);
    terminal->trigger();
    const QList<Request> made = newRequests(1);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first(), (Request{QStringLiteral("x-terminal-emulator"), folder, {}}));
}

// File ▸ Share offers mail, which hands every selected file to the mail program as an
// attachment of its own.
TEST_F(MainWindowDesktopProgramsTest, ShareByMailAttachesEverySelectedFile)
{
    QAction* share = TestSupport::childAction(window->menuBar(), "filelist.menu.share");
    ASSERT_TRUE(share);
    share->trigger();
    QMenu* offered = nullptr;
    // The menu may come up after trigger() returns, so the wait polls for it and keeps the pointer
    // it finds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (offered = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
        20000));
    QAction* mail = nullptr;
    for (QAction* action : offered->actions())
        if (action->text() == L10n::text("share.mail"))
            mail = action;
    ASSERT_TRUE(mail);
    mail->trigger();
    const QList<Request> made = newRequests(1);
    ASSERT_EQ(made.size(), 1);
    // Each file takes two arguments, the flag and its plain local path, so two files make four.
    QStringList attached;
    for (const QUrl& item : std::as_const(items))
        attached << QStringLiteral("--attach") << item.toLocalFile();
    EXPECT_EQ(made.first(),
              (Request{QStringLiteral("xdg-email"), made.first().workingDirectory, attached}));
}

// The terminal starts in a folder, and mail attaches a file, whatever their names: each reaches
// the program as its bytes.
TEST_F(MainWindowDesktopProgramsTest, TerminalAndMailGetEveryNameByItsBytes)
{
    const QByteArray root = ByteNames::bytes(dir->filePath(QStringLiteral("names")));
    ASSERT_EQ(::mkdir(root.constData(), 0755), 0);
    // Set once the root exists, so the tree is removed even when an assertion leaves the test
    // early.
    const auto cleanUp = qScopeGuard([&] { ByteNames::removeTree(root); });
    NavigationCoordinator& coordinator = window->coordinator();
    const auto model = [&] {
        return qobject_cast<FileListViewModel*>(coordinator.activeTab()->viewModel());
    };
    for (const ByteNames::Name& name : ByteNames::table()) {
        SCOPED_TRACE(name.label);
        // The same bytes name both the folder and the file in it, so one round tries the name as a
        // working directory and as an attachment.
        const QByteArray folderBytes = root + '/' + name.bytes;
        ASSERT_EQ(::mkdir(folderBytes.constData(), 0755), 0);
        ASSERT_TRUE(ByteNames::writeRaw(folderBytes + '/' + name.bytes, "x"));
        const QString shown = ByteNames::text(folderBytes);
        const QUrl file = QUrl::fromLocalFile(ByteNames::text(folderBytes + '/' + name.bytes));
        coordinator.navigate(QUrl::fromLocalFile(shown), PanelID::left);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model() && !model()->isLoading() && model()->item(file); }, 20000));

        // Moves the mark past the requests of earlier rounds, so that exactly one new request is
        // expected.
        before = DesktopStandIns::requests().size();
        QAction* terminal = TestSupport::childAction(window->toolbar().toolBar(),
                                                     QStringLiteral("toolbar.open_in_terminal"));
        ASSERT_TRUE(terminal);
        terminal->trigger();
        QList<Request> made = newRequests(1);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made.first(), (Request{QStringLiteral("x-terminal-emulator"), shown, {}}));

        before = DesktopStandIns::requests().size();
        model()->setSelectedItemIDs({file});
        QAction* share = TestSupport::childAction(window->menuBar(), "filelist.menu.share");
        ASSERT_TRUE(share);
        // The selection was only just made, so the action is given time to become enabled before
        // it is triggered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return share->isEnabled(); }, 10000));
        share->trigger();
        QMenu* offered = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (offered = qobject_cast<QMenu*>(QApplication::activePopupWidget())); },
            20000));
        QAction* mail = nullptr;
        for (QAction* action : offered->actions())
            if (action->text() == L10n::text("share.mail"))
                mail = action;
        ASSERT_TRUE(mail);
        mail->trigger();
        // Left open, this menu could be taken for the next round's, since that wait accepts
        // whichever menu is the active popup.
        offered->close();
        made = newRequests(1);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made.first().program, QStringLiteral("xdg-email"));
        EXPECT_EQ(made.first().arguments, (QStringList{"--attach", file.toLocalFile()}));
    }
}
