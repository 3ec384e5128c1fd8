#include "App/MainWindow.h"
#include "Common/UI/ElidedLabel.h"
#include "Features/Sidebar/Views/SidebarRow.h"
#include "Features/Sidebar/Views/SidebarView.h"
#include "Common/Utilities/TrayFavorite.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Support/AppStateTest.h"
#include "Support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace {

// A desktop in another language: the user folders carry its names.
class MainWindowUserFoldersTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        home = dir->filePath("home");
        for (const char* folder : {"Dokumente", "Schreibtisch", "Downloads", "Musik", "Bilder"})
            QDir().mkpath(home + "/" + folder);
        AppFolders::setRealHomeOverride(home);
        userDirs = qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs";
        TestSupport::writeFile(userDirs, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, center, *defaults});
    }

    void TearDown() override
    {
        window.reset();
        QFile::remove(userDirs);
        AppFolders::setRealHomeOverride(QString());
    }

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
        action->trigger();
        EXPECT_EQ(window->coordinator().activeTab()->history().current, in(c.folder)) << c.item;
    }

    // The sidebar's favourites carry the same names.
    window->sidebar()->rebuildNow();
    QStringList titles;
    for (SidebarRow* row : window->sidebar()->findChildren<SidebarRow*>())
        if (row->objectName().startsWith(QStringLiteral("favorite:")))
            if (auto* label = row->findChild<ElidedLabel*>(QStringLiteral("title")))
                titles << label->text();
    for (const char* name : {"Dokumente", "Schreibtisch", "Downloads", "Musik", "Bilder"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(name))) << titles.join(u',').toStdString();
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
