/*
 * Checks that user folders named in another language keep those names, and open, wherever the app
 * offers them. The fixture makes a scratch home with German folder names, writes a user-dirs.dirs
 * that points at them, and builds the window after both are in place. One test follows the Go
 * menu, the sidebar's favourites and the URL lookups of sidebar and tray; the other reads the
 * settings checkboxes and the tray's tooltips. The home override and the file outlive a test, so
 * TearDown takes them back.
 */
#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Common/Utilities/TrayFavorite.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Features/Settings/Views/SettingsView.h"
#include "Features/Tray/Views/TrayPopupView.h"
#include "Features/Tray/Views/TrayStatusBar.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A desktop in another language: the user folders carry its names.
class MainWindowUserFoldersTest : public AppStateTest {
protected:
    void SetUp() override
    {
        // A failed ASSERT inside a called function leaves only that function, so the wrapper is
        // needed to end SetUp too: the lines below dereference dir, store, workspaces and
        // defaults.
        ASSERT_NO_FATAL_FAILURE(openAppState());
        home = dir->filePath("home");
        for (const char* folder : {"Dokumente", "Schreibtisch", "Downloads", "Musik", "Bilder"})
            QDir().mkpath(home + "/" + folder);
        // The $HOME in the file below has to resolve to this folder, because in() builds the
        // expected URLs from it.
        AppFolders::setRealHomeOverride(home);
        // Needs XDG_CONFIG_HOME to be set beforehand; with an empty value the path would start at
        // the root.
        userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
        // Downloads and Videos get no entry, so the names expected for them cannot come from this
        // file.
        TestSupport::writeFile(userDirs, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
    }

    void TearDown() override
    {
        // Null in a test that never opened the settings, hence the check.
        if (SettingsView* settings = SettingsView::current())
            settings->close();
        window.reset();
        QFile::remove(userDirs);
        AppFolders::setRealHomeOverride(QString());
    }

    // Plain path joining, so the expected URL does not lean on the lookups under test.
    QUrl in(const char* name) const { return QUrl::fromLocalFile(home + "/" + name); }

    QString home;
    QString userDirs;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowUserFoldersTest, GoMenuSidebarAndTrayOpenTheLocalisedFolders)
{
    auto* go = window->menuBar()->findChild<QMenu*>("menu.go");
    ASSERT_TRUE(go);
    const struct {
        const char* item;
        const char* folder;
    } goItems[] = {
        {"sidebar.documents", "Dokumente"},
        {"sidebar.desktop", "Schreibtisch"},
        {"sidebar.downloads", "Downloads"},
    };
    for (const auto& c : goItems) {
        QAction* action = go->findChild<QAction*>(c.item);
        ASSERT_TRUE(action) << c.item;
        // Named as the desktop named the folder ("Downloads" keeps the app's own word).
        EXPECT_EQ(action->text(), QString::fromLatin1(c.folder)) << c.item;
        // The check follows with no wait, so the active tab's history must already hold the new
        // folder when trigger() returns.
        action->trigger();
        EXPECT_EQ(window->coordinator().activeTab()->history().current, in(c.folder)) << c.item;
    }

    // The sidebar's favourites carry the same names.
    window->sidebar()->rebuildNow();
    // Only rows whose object name starts with "favorite:" count; a title in another section must
    // not satisfy the checks.
    QStringList titles;
    for (SidebarRow* row : window->sidebar()->findChildren<SidebarRow*>())
        if (row->objectName().startsWith(QStringLiteral("favorite:")))
            if (auto* label = row->findChild<ElidedLabel*>(QStringLiteral("title")))
                titles << label->text();
    for (const char* name : {"Dokumente", "Schreibtisch", "Downloads", "Musik", "Bilder"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(name))) << titles.join(u',').toStdString();
    // The loop above would also pass if a folder were listed twice, once under each name; these
    // two lines rule that out.
    EXPECT_FALSE(titles.contains(QStringLiteral("Documents")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Pictures")));

    using Kind = SidebarFavoriteKind;
    EXPECT_EQ(SidebarFavoriteResolver::systemURL(Kind::documents), in("Dokumente"));
    EXPECT_EQ(SidebarFavoriteResolver::systemURL(Kind::desktop), in("Schreibtisch"));
    EXPECT_EQ(SidebarFavoriteResolver::systemURL(Kind::music), in("Musik"));
    EXPECT_EQ(SidebarFavoriteResolver::systemURL(Kind::pictures), in("Bilder"));
    EXPECT_EQ(TrayFavorites::url(TrayFavorite::documents), in("Dokumente"));
    EXPECT_EQ(TrayFavorites::url(TrayFavorite::pictures), in("Bilder"));
}

// Where the user turns the folders on and off, and where the tray offers them, they carry the
// names the sidebar gives them.
TEST_F(MainWindowUserFoldersTest, SettingsAndTheTrayNameTheLocalisedFolders)
{
    QAction* item = TestSupport::childAction(window->menuBar(), QStringLiteral("menu.settings"));
    ASSERT_TRUE(item);
    item->trigger();
    // Read straight after the trigger, so the settings must open without a turn of the event loop.
    SettingsView* settings = SettingsView::current();
    ASSERT_TRUE(settings);
    // Videos and Home are not in user-dirs.dirs and show the names used without an entry. The keys
    // are object names, which leaves the visible text free to be what is tested.
    const struct {
        SettingsTab tab;
        const char* key;
        const char* name;
    } boxes[] = {
        {SettingsTab::sidebar, "showFavoriteDocuments", "Dokumente"},
        {SettingsTab::sidebar, "showFavoriteDesktop", "Schreibtisch"},
        {SettingsTab::sidebar, "showFavoriteMusic", "Musik"},
        {SettingsTab::sidebar, "showFavoritePictures", "Bilder"},
        {SettingsTab::sidebar, "showFavoriteDownloads", "Downloads"},
        {SettingsTab::sidebar, "showFavoriteMovies", "Videos"},
        {SettingsTab::menuBar, "menuBarShowDocuments", "Dokumente"},
        {SettingsTab::menuBar, "menuBarShowDesktop", "Schreibtisch"},
        {SettingsTab::menuBar, "menuBarShowPictures", "Bilder"},
        {SettingsTab::menuBar, "menuBarShowHome", "Home"},
    };
    for (const auto& c : boxes) {
        // The tab is selected before its page is fetched, so the lookup does not depend on which
        // tab was open.
        settings->setSelectedTab(c.tab);
        QWidget* page = settings->tabView(c.tab);
        ASSERT_TRUE(page) << c.key;
        auto* box = page->findChild<QCheckBox*>(QLatin1String(c.key));
        ASSERT_TRUE(box) << c.key;
        EXPECT_EQ(box->text(), QLatin1String(c.name)) << c.key;
    }

    // Built directly, without a tray icon; the callbacks can be empty because no button is
    // clicked.
    TrayPopupView tray(TrayPopupView::Services{store->mainContext(), workspaces.get(), *defaults,
                                               [] {}, {}, [] {}});
    QStringList tips;
    for (const QToolButton* button : tray.statusBar()->findChildren<QToolButton*>())
        tips << button->toolTip();
    for (const char* name : {"Dokumente", "Schreibtisch", "Musik", "Bilder", "Downloads"})
        EXPECT_TRUE(tips.contains(QLatin1String(name))) << tips.join(u',').toStdString();
    EXPECT_FALSE(tips.contains(QStringLiteral("Documents"))) << tips.join(u',').toStdString();
}
