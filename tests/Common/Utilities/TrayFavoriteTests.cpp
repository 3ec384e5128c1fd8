#include "Common/Utilities/TrayFavorite.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"

#include <gtest/gtest.h>

// The folders lie in the login user's real home, not in $HOME (which tests point elsewhere).
TEST(TrayFavorite, FoldersLieInTheRealHomeInTheirFixedOrder)
{
    const QString home = SystemFolderURLs::realHomePath();
    struct Case {
        TrayFavorite favorite;
        QString id;
        QString path;
        QString key;
    };
    const Case cases[] = {
        {TrayFavorite::home, "home", home, "menuBarShowHome"},
        {TrayFavorite::documents, "documents", home + "/Documents", "menuBarShowDocuments"},
        {TrayFavorite::desktop, "desktop", home + "/Desktop", "menuBarShowDesktop"},
        {TrayFavorite::downloads, "downloads", home + "/Downloads", "menuBarShowDownloads"},
        {TrayFavorite::applications, "applications", XdgFolders::userApplications(), "menuBarShowApplications"},
        {TrayFavorite::music, "music", home + "/Music", "menuBarShowMusic"},
        {TrayFavorite::pictures, "pictures", home + "/Pictures", "menuBarShowPictures"},
        {TrayFavorite::movies, "movies", XdgFolders::videos(), "menuBarShowMovies"},
    };
    ASSERT_EQ(std::size(cases), allTrayFavorites.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allTrayFavorites[i], c.favorite);
        EXPECT_EQ(TrayFavorites::id(c.favorite), c.id);
        EXPECT_EQ(TrayFavorites::url(c.favorite), QUrl::fromLocalFile(c.path));
        EXPECT_EQ(TrayFavorites::settingsKey(c.favorite), c.key);
    }
}
