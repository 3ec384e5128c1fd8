#include "Common/Utilities/MenuBarFavorite.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"

namespace {

struct FavoriteInfo {
    const char* id;
    const char* homeChild; // nullptr: the home folder itself; "": a freedesktop place
    const SettingDescriptor& setting;
    const char* symbol;
    const char* tooltipKey;
};

const FavoriteInfo& info(MenuBarFavorite favorite)
{
    static const std::array<FavoriteInfo, 8> table{{
        {"home", nullptr, Setting::menuBarShowHome, "house", "sidebar.home"},
        {"documents", "Documents", Setting::menuBarShowDocuments, "doc", "sidebar.documents"},
        {"desktop", "Desktop", Setting::menuBarShowDesktop, "menubar.dock.rectangle",
         "sidebar.desktop"},
        {"downloads", "Downloads", Setting::menuBarShowDownloads, "arrow.down.circle",
         "sidebar.downloads"},
        {"applications", "", Setting::menuBarShowApplications, "square.grid.3x3",
         "sidebar.applications"},
        {"music", "Music", Setting::menuBarShowMusic, "music.note", "sidebar.music"},
        {"pictures", "Pictures", Setting::menuBarShowPictures, "photo", "sidebar.pictures"},
        {"movies", "", Setting::menuBarShowMovies, "film", "sidebar.movies"},
    }};
    return table[static_cast<std::size_t>(favorite)];
}

} // namespace

namespace MenuBarFavorites {

QString id(MenuBarFavorite favorite)
{
    return QString::fromLatin1(info(favorite).id);
}

QUrl url(MenuBarFavorite favorite)
{
    const char* child = info(favorite).homeChild;
    if (!child)
        return SystemFolderURLs::realHome();
    if (child[0] == '\0')
        return QUrl::fromLocalFile(favorite == MenuBarFavorite::movies
                                       ? XdgFolders::videos()
                                       : XdgFolders::userApplications());
    return QUrl::fromLocalFile(SystemFolderURLs::realHomePath() + u'/'
                               + QString::fromLatin1(child));
}

QString settingsKey(MenuBarFavorite favorite)
{
    return info(favorite).setting.key;
}

QString symbol(MenuBarFavorite favorite)
{
    return QString::fromLatin1(info(favorite).symbol);
}

QString tooltipKey(MenuBarFavorite favorite)
{
    return QString::fromLatin1(info(favorite).tooltipKey);
}

} // namespace MenuBarFavorites
