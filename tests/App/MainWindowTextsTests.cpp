/*
 * Runs a real dual-pane window over a temporary app state and checks the wording it presents: menu
 * glyphs, file kinds and sizes, the delete question, tag colours and the launch failure box. Where
 * files matter, a test writes them first, has the left panel list the folder, and then works
 * through the view model or the menus. Results arrive through the event loop, so the tests poll
 * for them instead of reading them straight after the trigger. The fixture lends its own objects
 * to process-wide holders during set-up and takes them back in tear-down.
 */
#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/PanelNotificationObject.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Models/TabState.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileProperties/Views/FilePropertiesWindow.h"
#include "Features/FileProperties/Views/FilePropertiesWindowController.h"
#include "Features/Workspaces/Views/WorkspaceCommands.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/ExtendedAttributes.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"
#include "Support/ActionLookup.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Upper limit in milliseconds for a single poll; qWaitFor returns as soon as its condition holds,
// so a passing test seldom spends it.
constexpr int kWait = 20'000;

// The real window showing the folder "listing" in its left panel.
class MainWindowTextsTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // A fatal assertion leaves only the function it is in. The wrapper makes SetUp stop as
        // well, so no window is built on a half-opened state.
        ASSERT_NO_FATAL_FAILURE(openAppState());
        AppRuntime::setTransferCenter(&center);
        FilePropertiesWindowController::shared().setDefaults(defaults.get());
        window = showDualPaneWindow();
    }

    void TearDown() override
    {
        // The shared controller outlives this fixture, so it must let go of the bare defaults
        // pointer. The window is destroyed next, while the transfer center is still registered,
        // and the center is withdrawn last.
        FilePropertiesWindowController::shared().setDefaults(nullptr);
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
    }

    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    // Lists a folder in the left panel and returns the model of its active tab. The items argument
    // is the exact number of visible entries to wait for, so hidden files must be left out of it.
    // A timeout is recorded as a failure but the model is still returned.
    FileListViewModel* show(const QString& relative, int items)
    {
        window->coordinator().navigate(url(relative), PanelID::left);
        window->coordinator().setActivePanel(PanelID::left);
        auto* model = qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(PanelID::left)->viewModel());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // All three conditions are needed: the address can match before the entries are
                // in, and an idle model may still hold another folder's entries.
                return model->currentURL() == url(relative) && !model->isLoading()
                       && model->items().size() == items;
            },
            kWait));
        // The views take the listing on their next turn.
        QTest::qWait(50);
        return model;
    }

    QAction* menuAction(const QString& name) const
    {
        return TestSupport::childAction(window->menuBar(), name);
    }

    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowTextsTest, TheWorkspaceMenuWritesOnlyWhatItsFontCanDraw)
{
    auto* menu = window->findChild<WorkspaceCommands*>();
    ASSERT_TRUE(menu);
    const QFontMetrics metrics(menu->font());
    for (QAction* action : menu->actions()) {
        // Going through UCS-4 keeps a character beyond the 16-bit range whole: U+1F512 is tested
        // as one code point, not as the surrogates D83D and DD12, which no font draws by
        // themselves.
        for (const char32_t character : action->text().toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(character))
                << action->text().toStdString() << " holds U+" << std::hex << quint32(character);
    }
    // The default workspace's lock is drawn instead, beside its name.
    menu->popup(QPoint(0, 0));
    // popup() returns at once, unlike exec(), so the lock's rectangle is read only after the menu
    // is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_FALSE(menu->lockRect().isEmpty());
    menu->close();
}

TEST_F(MainWindowTextsTest, KindsSizesAndTheDeleteQuestionReadRight)
{
    TestSupport::writeFile(path("listing/notes"), "remember the milk\n");
    TestSupport::writeFile(path("listing/.gitignore"), "build/\n");
    TestSupport::writeFile(path("listing/size.bin"), QByteArray(1500, '\1'));
    // Three files were written, but the dot file is hidden at first, so two are expected here. The
    // toggle posted next, addressed to the left panel, brings the count to three.
    FileListViewModel* model = show("listing", 2);
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeToggleHidden,
                                             PanelNotificationObject::box(PanelID::left));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->items().size() == 3; }, kWait));

    // Text files the name says nothing about read as text, as in other file managers.
    const QString text = QMimeDatabase().mimeTypeForName("text/plain").comment();
    for (const char* name : {"notes", ".gitignore"}) {
        const std::optional<FileItem> item = model->item(url(QString("listing/") + name));
        ASSERT_TRUE(item) << name;
        EXPECT_EQ(FileTableCellText::text(*item, FileListColumn::kind), text) << name;
    }

    // Get Info counts in the lists' units.
    model->setSelectedItemIDs({url("listing/size.bin")});
    QAction* getInfo =
        TestSupport::shownAction(window->menuBar(), L10n::text("filelist.menu.properties"));
    ASSERT_TRUE(getInfo);
    getInfo->trigger();
    // Assigned inside the condition below, since the window may appear only some turns after the
    // action is triggered.
    FilePropertiesWindow* info = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (info = FilePropertiesWindowController::shared().window(
                        url("listing/size.bin")))
                   != nullptr;
        },
        kWait));
    const QString listed = DataSizeText::format(1500);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Labels are fetched again on every poll because the size may be filled in late.
            // Matching the start allows for further text after the size.
            for (QLabel* label : info->findChildren<QLabel*>()) {
                if (label->text().startsWith(listed))
                    return true;
            }
            return false;
        },
        kWait))
        << listed.toStdString();
    info->close();

    // Delete Immediately names the item and keeps it when Return is pressed.
    model->setSelectedItemIDs({url("listing/notes")});
    QAction* deleteNow = menuAction(QStringLiteral("menu.delete_immediately"));
    ASSERT_TRUE(deleteNow && deleteNow->isEnabled());
    deleteNow->trigger();
    QMessageBox* question = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up by object name on each poll, as the box need not exist right after the
            // trigger; it must also be visible before it is sent a key.
            question =
                window->findChild<QMessageBox*>(QStringLiteral("deleteImmediatelyConfirmation"));
            return question && question->isVisible();
        },
        kWait));
    EXPECT_TRUE(question->text().contains(QStringLiteral("“notes”")))
        << question->text().toStdString();
    ASSERT_TRUE(question->defaultButton());
    // Return presses the default button, so giving that button the reject role is what makes a
    // hasty Return keep the file.
    EXPECT_EQ(question->buttonRole(question->defaultButton()), QMessageBox::RejectRole);
    QTest::keyClick(question, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !model->pendingDeleteImmediately(); }, kWait));
    // The file would also exist just before a deletion got to it. This pause gives one started by
    // mistake time to show.
    QTest::qWait(100);
    EXPECT_TRUE(QFile::exists(path("listing/notes")));
}

TEST_F(MainWindowTextsTest, TagsOtherProgramsWroteInLowerCaseShowTheirColour)
{
    TestSupport::writeFile(path("listing/report.txt"), "r");
    if (!TestSupport::supportsUserXattrs(path("listing")))
        GTEST_SKIP() << "needs user extended attributes";
    // Written before the folder is listed, so the tags are already there when the model loads the
    // entry.
    ExtendedAttributes::set(path("listing/report.txt"), QString::fromLatin1(XdgTagsAttribute::name),
                            "red,Work");
    FileListViewModel* model = show("listing", 1);
    const std::optional<FileItem> item = model->item(url("listing/report.txt"));
    ASSERT_TRUE(item);
    // One index per tag, in the order stored: "red" gives 6 despite its small letter, and "Work"
    // gives 0.
    EXPECT_EQ(item->tagColorIndices(), QList<int>({6, 0}));
}

// A program that cannot be started is told over the window in full: the title, which a window
// manager cuts short, names the app, and the text says what could not be started.
TEST_F(MainWindowTextsTest, ALaunchFailureSaysWhatFailedInItsText)
{
    // The report call is handed no window, yet the box is searched for among this window's
    // children, so this one is made active beforehand.
    QApplication::setActiveWindow(window.get());
    const QString what =
        L10n::format(QStringLiteral("launch.terminal.program %@"), {QStringLiteral("htop")});
    LaunchFailureReport::report(what, QStringLiteral("xterm: not found"));
    QMessageBox* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The name check keeps other message boxes of the window from being taken for the
            // report.
            for (QMessageBox* shown : window->findChildren<QMessageBox*>())
                if (shown->objectName() == QStringLiteral("launchFailure"))
                    box = shown;
            return box && box->isVisible();
        },
        kWait));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tessaplume"));
    // The headline must be the caller's sentence unchanged, with the reason kept apart in the
    // informative text.
    EXPECT_EQ(box->text(), what);
    EXPECT_EQ(box->informativeText(), QStringLiteral("xterm: not found"));
    box->close();
}
