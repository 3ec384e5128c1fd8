/*
 * Compares the menu bar favourites with a table of expected identifiers, folders and settings
 * keys, whose row order is also the order required of allMenuBarFavorites.
 */
#include "Common/Utilities/MenuBarFavorite.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"

#include <gtest/gtest.h>

// The folders lie in the login user's real home, not in $HOME (which tests point elsewhere).
TEST(MenuBarFavorite, FoldersLieInTheRealHomeInTheirFixedOrder)
{
    const QString home = SystemFolderURLs::realHomePath();
    // Two rows take their path from XdgFolders, applications and movies; the others are home
    // itself or a fixed name below it.
    struct Case {
        MenuBarFavorite favorite;
        QString id;
        QString path;
        QString key;
    };
    const Case cases[] = {
        {MenuBarFavorite::home, "home", home, "menuBarShowHome"},
        {MenuBarFavorite::documents, "documents", home + "/Documents", "menuBarShowDocuments"},
        {MenuBarFavorite::desktop, "desktop", home + "/Desktop", "menuBarShowDesktop"},
        {MenuBarFavorite::downloads, "downloads", home + "/Downloads", "menuBarShowDownloads"},
        {MenuBarFavorite::applications, "applications", XdgFolders::userApplications(), "menuBarShowApplications"},
        {MenuBarFavorite::music, "music", home + "/Music", "menuBarShowMusic"},
        {MenuBarFavorite::pictures, "pictures", home + "/Pictures", "menuBarShowPictures"},
        {MenuBarFavorite::movies, "movies", XdgFolders::videos(), "menuBarShowMovies"},
    };
    // The loop uses one index for both lists, so differing sizes must stop the test before it
    // reads past an end.
    ASSERT_EQ(std::size(cases), allMenuBarFavorites.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allMenuBarFavorites[i], c.favorite);
        EXPECT_EQ(MenuBarFavorites::id(c.favorite), c.id);
        EXPECT_EQ(MenuBarFavorites::url(c.favorite), QUrl::fromLocalFile(c.path));
        EXPECT_EQ(MenuBarFavorites::settingsKey(c.favorite), c.key);
    }
    // If both were equal, favourites wrongly built from $HOME would pass the loop unnoticed.
    EXPECT_NE(home, qEnvironmentVariable("HOME"));
}
