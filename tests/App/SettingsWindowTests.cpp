/*
 * Runs the real main window, opens Settings from its File menu or by a notification, works the
 * controls and checks what follows in the stored defaults, menus, panels or the next window. The
 * fixture points each panel at the same folder of two files and closes Settings before the main
 * window is destroyed. Several checks follow a change directly, so they also require the update to
 * happen within that call, while listings, repaints and closing are polled with a time limit. The
 * terminal test at the end needs no window and works on a launcher with made-up lookups.
 */
#include "App/AppStartup.h"
#include "App/MainWindow.h"
#include "Common/Utilities/KeyShortcutKeys.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SettingsTabState.h"
#include "Common/Utilities/ShortcutStore.h"
#include "Common/Utilities/TransferCenter.h"
#include "Common/Utilities/WorkspaceStore.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableModel.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/Panes/Views/PaneModePopover.h"
#include "Features/Settings/Views/ColorSwatchButton.h"
#include "Features/Settings/Views/GeneralSettingsView.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/OpenWith/FolderHandler.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/TerminalLauncher.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        // Exactly two files, so a row count of 2 tells a test that the listing has arrived.
        for (const char* name : {"alpha.txt", "beta.pdf"})
            TestSupport::writeFile(dir->filePath(QStringLiteral("listing/") + name), "x");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        // Each panel gets the listing, so it is there whichever panel or layout a test ends up
        // looking at.
        for (PanelID panel : allPanelIDs)
            window->coordinator().navigate(QUrl::fromLocalFile(dir->filePath("listing")), panel);
    }
    void TearDown() override
    {
        if (SettingsView* settings = SettingsView::current())
            settings->close();
        // Runs the deletions queued by closing Settings while the main window still exists,
        // because no event loop is active to deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window.reset();
    }

    // Looks up the menu by object name and then the action inside it, and returns null if either
    // is absent. Some tests trigger the result directly, so the names have to match.
    QAction* menuItem(const char* menu, const char* item) const
    {
        auto* found = window->menuBar()->findChild<QMenu*>(menu);
        return found ? found->findChild<QAction*>(item) : nullptr;
    }

    // Returns the first table, in child order, that is not hidden within the window. That is not
    // necessarily the one with keyboard focus, and it is null if there is none.
    FileTableView* activeTable() const
    {
        for (FileTableView* table : window->findChildren<FileTableView*>()) {
            if (table->isVisibleTo(window.get()))
                return table;
        }
        return nullptr;
    }

    std::unique_ptr<MainWindow> window;
};

// End to end: File ▸ Settings… of the real window, a colour picked in the Appearance tab, and
// the open panel repaints with it.
TEST_F(SettingsWindowTest, SettingsFromTheFileMenuRecoloursTheOpenPanel)
{
    // The listing fills in after navigate returns, so the test waits for both rows before it
    // touches anything.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            FileTableView* table = activeTable();
            return table && table->tableModel().rowCount() == 2;
        },
        10000));
    QAction* settingsItem = menuItem("menu.file", "menu.settings");
    ASSERT_TRUE(settingsItem);
    EXPECT_EQ(settingsItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quitItem = menuItem("menu.file", "menu.quit");
    ASSERT_TRUE(quitItem);
    EXPECT_EQ(quitItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    settingsItem->trigger();
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->selectedTab(), SettingsTab::general);
    settings->setSelectedTab(SettingsTab::appearance);
    QWidget* row = settings->tabView(SettingsTab::appearance)
                       ->findChild<QWidget*>(Setting::filePanelBackgroundColor.key);
    ASSERT_TRUE(row);
    // Swatches carry their colour string as object name, the same text that ends up in the
    // defaults.
    auto* red = row->findChild<ColorSwatchButton*>("#FF3B30");
    ASSERT_TRUE(red);
    red->click();

    EXPECT_EQ(defaults->object(Setting::filePanelBackgroundColor.key), QVariant("#FF3B30"));
    // Saves a picture of each of the three pages to the artifacts folder for a person to look at.
    // Only the saving is checked, not what the pictures show.
    for (SettingsTab tab :
         {SettingsTab::general, SettingsTab::shortcuts, SettingsTab::appearance}) {
        settings->setSelectedTab(tab);
        EXPECT_TRUE(settings->grab().save(TestSupport::artifactsFolder() + u'/'
                                          + QStringLiteral("settings-") + rawName(tab)
                                          + QStringLiteral(".png")));
    }
    FileTableView* table = activeTable();
    ASSERT_TRUE(table);
    // The sample point is half way across and four fifths down, well below the two rows, so it
    // hits bare background and not text. Repainting may take a few rounds, hence the polling.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = table->grab().toImage();
            return shot.pixelColor(shot.width() / 2, shot.height() * 4 / 5)
                   == QColor(0xFF, 0x3B, 0x30);
        },
        10000));
}

// The layout popover shows each layout's binding, and that key switches to that layout; no
// default uses the Super key.
TEST_F(SettingsWindowTest, LayoutKeysShownAreTheKeysThatAct)
{
    // Key events go to the focused widget, and setFocus takes effect only in an active window, so
    // activation has to come first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* focus = activeTable();
    ASSERT_TRUE(focus);
    focus->setFocus();
    // Each layout differs from the one before it, so a key that does nothing leaves the previous
    // mode in place and fails the check.
    for (PaneStartupMode mode : {PaneStartupMode::dual, PaneStartupMode::quad,
                                 PaneStartupMode::sixPanel, PaneStartupMode::single}) {
        const ShortcutAction action = *ShortcutActions::layoutAction(mode);
        const KeyShortcut binding = ShortcutStore::current(action, *defaults);
        EXPECT_EQ(PaneModePopover::defaultShortcutText(mode),
                  KeyShortcutKeys::displayString(binding));
        EXPECT_FALSE(PaneModePopover::defaultShortcutText(mode).contains(QStringLiteral("Meta")));
        const QKeySequence keys = *KeyShortcutKeys::keyEquivalent(binding);
        // The focus widget is looked up again in each round because switching the layout can move
        // the focus. The window itself takes the key if nothing has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                        keys[0].key(), keys[0].keyboardModifiers());
        EXPECT_EQ(window->paneMode(), mode) << keys.toString().toStdString();
    }
}

TEST_F(SettingsWindowTest, ReboundKeysShowInTheMenusAtOnce)
{
    QAction* copy = menuItem("menu.edit", "filelist.menu.copy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    // Writing the binding straight to the defaults is the whole change. The next check runs
    // without processing events, so the menu has to follow within set. The stored command modifier
    // appears as Ctrl, giving Ctrl+Shift+K.
    defaults->set(ShortcutStore::storageKey(ShortcutAction::fileCopy),
                  KeyShortcut{"k", KeyShortcut::command | KeyShortcut::shift}.toJsonText());
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    // These two actions were not rebound, so they show that changing one key leaves the others as
    // they were.
    QAction* hidden = menuItem("menu.view", "menu.toggle_hidden");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QAction* rename = menuItem("menu.edit", "filelist.menu.rename");
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->shortcut(), QKeySequence(Qt::Key_F2));
}

// The tray popup's gear and anyone else asking for a tab open the window on that tab.
TEST_F(SettingsWindowTest, ATabRequestOpensTheWindowOnThatTab)
{
    ASSERT_FALSE(SettingsView::current());
    // The tab is left in SettingsTabState before the post because the notification itself carries
    // no tab name. The other order would open the window with nothing pending.
    SettingsTabState::setPendingTab(QStringLiteral("menuBar"));
    NotificationCenter::defaultCenter().post(NotificationName::tessaplumeOpenSettingsTab);
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->selectedTab(), SettingsTab::menuBar);
    // The request is used up once served, so a later opening is not sent to the same tab again.
    EXPECT_FALSE(SettingsTabState::pendingTab());
}

} // namespace

namespace {

// The start-up layout chosen in the General tab is the layout the next start opens with, even
// though the workspace was left in another.
TEST_F(SettingsWindowTest, TheStartUpLayoutChosenInSettingsOpensTheNextStart)
{
    menuItem("menu.file", "menu.settings")->trigger();
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    auto* layouts = settings->tabView(SettingsTab::general)
                        ->findChild<QComboBox*>(Setting::startupPaneMode.key);
    ASSERT_TRUE(layouts);
    // The entry is found by its stored value, not its label, which depends on the language.
    // findData gives -1 when the value is missing.
    const int dual = layouts->findData(QStringLiteral("dual"));
    ASSERT_GE(dual, 0);
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the signal is sent by hand to reach the page's handler.
    layouts->setCurrentIndex(dual);
    emit layouts->activated(dual);
    EXPECT_EQ(defaults->object(Setting::startupPaneMode.key), QVariant("dual"));
    // Without a tray the tray switch says why it would do nothing.
    EXPECT_EQ(bool(settings->tabView(SettingsTab::general)->findChild<QLabel*>("noTrayNotice")),
              !QSystemTrayIcon::isSystemTrayAvailable());
    settings->close();

    // Quad is left behind on purpose: if the saved workspace decided the layout, the new window
    // would open with quad and not dual.
    window->setPaneMode(PaneStartupMode::quad);
    // The order matters. The window prepares to quit and is destroyed while its store still
    // exists, then pending writes are awaited, and only then is the file read again. Reading
    // earlier could miss what the first window saved.
    window->prepareForQuit();
    window.reset();
    workspaces->waitForWrites();
    workspaces = WorkspaceStore::bootstrap(dir->filePath("workspaces.json"));
    window =
        std::make_unique<MainWindow>(MainWindow::Services{*store, *workspaces, center, *defaults});
    EXPECT_EQ(window->paneMode(), PaneStartupMode::dual);
}

} // namespace

// The General page from the real File menu: Escape closes the window even from a text field,
// one button makes Tessaplume the folder handler and the other gives folders back, and the
// update addresses accept only https.
TEST_F(SettingsWindowTest, GeneralPageSetsTheFolderHandlerAndEscapeCloses)
{
    // The test writes and later deletes entries below these two folders, so both variables must
    // point to places that belong to the test run.
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    const QString mimeApps = qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list";
    // The app's desktop entry as the install script writes it for a binary at hand.
    QFile entry(TestSupport::sourcePath("packaging/linux/tessaplume.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    QByteArray installed = entry.readAll();
    // /bin/true is present, whereas an entry whose TryExec program cannot be found counts as not
    // installed. The first pattern includes " %U", so it does not touch the TryExec line.
    installed.replace("Exec=tessaplume %U", "Exec=/bin/true %U")
        .replace("TryExec=tessaplume", "TryExec=/bin/true");
    TestSupport::writeFile(applications + "/co.quenby.Tessaplume.desktop", installed);
    // A rival handler, set as the default for folders in mimeapps.list, gives the undo button
    // something definite to return to.
    TestSupport::writeFile(applications + "/tp-files.desktop",
                           "[Desktop Entry]\nType=Application\nName=Other Files\nExec=true %U\n"
                           "MimeType=inode/directory;\n");
    TestSupport::writeFile(mimeApps, "[Default Applications]\ninode/directory=tp-files.desktop\n");
    QProcess::execute("update-desktop-database", {applications});
    FolderHandler handler(ApplicationCatalog::shared(), *defaults,
                          QUrl::fromLocalFile(dir->path()));
    // Asks the handler afresh on each call, so it can be polled and compared after each click. An
    // empty string means that there is no current handler.
    const auto handlerID = [&] {
        const std::optional<ApplicationRecord> current = handler.current();
        return current ? current->id : QString();
    };
    // The shared catalogue can take a while to notice the new entries, so the test goes on only
    // once the rival is reported as the handler.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handlerID() == "tp-files.desktop"; }, 20000));

    menuItem("menu.file", "menu.settings")->trigger();
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    QWidget* general = settings->tabView(SettingsTab::general);
    auto* make = general->findChild<QPushButton*>("makeFolderHandler");
    auto* undo = general->findChild<QPushButton*>("undoFolderHandler");
    ASSERT_TRUE(make && undo);
    EXPECT_TRUE(make->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    make->click();
    EXPECT_EQ(handlerID(), FolderHandler::applicationID);
    // Reads the file itself, so the check does not rest on the same FolderHandler class that
    // reports the current handler.
    QFile list(mimeApps);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("inode/directory=co.quenby.Tessaplume.desktop"));
    list.close();
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(make->isEnabled());
    // Undo has to bring back the earlier handler by name. Merely dropping Tessaplume's own entry
    // would not satisfy the next check.
    undo->click();
    EXPECT_EQ(handlerID(), "tp-files.desktop");
    EXPECT_TRUE(make->isEnabled());

    auto* feed = general->findChild<QLineEdit*>(Setting::updateFeedURL.key);
    ASSERT_TRUE(feed);
    // setText does not emit editingFinished, so the signal that normally follows Return or loss of
    // focus is sent by hand.
    feed->setText("http://updates.example.org/version.json");
    emit feed->editingFinished();
    // The http address is not stored, the setting stays empty and the problem label appears.
    // Asking for visibility relative to the page works even if the window is not showing that
    // page.
    EXPECT_EQ(UserSetting::text(Setting::updateFeedURL, *defaults), "");
    EXPECT_TRUE(
        general->findChild<QLabel*>(Setting::updateFeedURL.key + ".problem")->isVisibleTo(general));
    feed->setText("https://updates.example.org/version.json");
    emit feed->editingFinished();
    EXPECT_EQ(UserSetting::text(Setting::updateFeedURL, *defaults),
              "https://updates.example.org/version.json");

    // The key is sent to the focused text field, which must let Escape through to the window.
    // Closing is polled because current may become null only later.
    feed->setFocus();
    QTest::keyClick(feed, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return SettingsView::current() == nullptr; }, 10000));
    // The entries are removed so that a later test does not find these handlers installed.
    QFile::remove(applications + "/co.quenby.Tessaplume.desktop");
    QFile::remove(applications + "/tp-files.desktop");
    QFile::remove(mimeApps);
}

// Only terminals that can start here are offered, the system's and the desktop's own first; a
// stored choice that is not installed stays visible, marked.
TEST(GeneralSettingsTerminals, OnlyInstalledTerminalsAreOffered)
{
    // This test uses no AppStateTest fixture, so it has to start the services itself.
    AppStartup::prepareServices();
    const QStringList installed{"x-terminal-emulator", "konsole", "foot"};
    // All lookups are made up: just three names resolve to a path and the desktop is given as KDE,
    // so the result does not depend on the machine. The lambda refers to the list above, which
    // must outlive the launcher.
    const TerminalLauncher launcher(
        [](const QString&, const QStringList&, const QString&) { return std::nullopt; },
        [&](const QString& name) {
            return installed.contains(name) ? "/usr/bin/" + name : QString();
        },
        "KDE");
    QStringList offered;
    // The expected list has four entries from three programs. Konsole appears twice, as the
    // terminal of the KDE desktop and under its own name, while x-terminal-emulator gets no entry
    // under its own name.
    for (const auto& [value, text] : GeneralSettingsView::terminalChoices(launcher, "terminal"))
        offered << value + '=' + text;
    EXPECT_EQ(offered,
              (QStringList{"terminal=" + L10n::text("settings.terminal.system"),
                           "desktop=" + L10n::format("settings.terminal.desktop %@", {"konsole"}),
                           "konsole=Konsole", "foot=foot"}));
    QString kitty;
    // The second argument is the stored choice. kitty is not among the resolvable names, so it is
    // listed only because it is stored. With no such entry the text stays empty and the check
    // fails.
    for (const auto& [value, text] : GeneralSettingsView::terminalChoices(launcher, "kitty"))
        if (value == "kitty")
            kitty = text;
    EXPECT_EQ(kitty, "kitty" + L10n::text("settings.terminal.not_installed"));
}
