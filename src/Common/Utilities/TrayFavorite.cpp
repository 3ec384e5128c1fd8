#include "Common/Utilities/TrayFavorite.h"

#include "Common/Utilities/StandardFolderTitle.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"

namespace {

struct FavoriteInfo {
    const char* id;
    // The folder: the home folder itself, this user's applications, or a user folder.
    enum class Place { home, applications, userFolder } place;
    XdgFolders::UserFolder userFolder;
    const SettingDescriptor& setting;
    const char* symbol;
    const char* tooltipKey;
};

const FavoriteInfo& info(TrayFavorite favorite)
{
    using Place = FavoriteInfo::Place;
    using Folder = XdgFolders::UserFolder;
    static const std::array<FavoriteInfo, 8> table{{
        {"home", Place::home, {}, Setting::menuBarShowHome, "house", "sidebar.home"},
        {"documents", Place::userFolder, Folder::documents, Setting::menuBarShowDocuments, "doc",
         "sidebar.documents"},
        {"desktop", Place::userFolder, Folder::desktop, Setting::menuBarShowDesktop,
         "menubar.dock.rectangle", "sidebar.desktop"},
        {"downloads", Place::userFolder, Folder::downloads, Setting::menuBarShowDownloads,
         "arrow.down.circle", "sidebar.downloads"},
        {"applications",
         Place::applications,
         {},
         Setting::menuBarShowApplications,
         "square.grid.3x3",
         "sidebar.applications"},
        {"music", Place::userFolder, Folder::music, Setting::menuBarShowMusic, "music.note",
         "sidebar.music"},
        {"pictures", Place::userFolder, Folder::pictures, Setting::menuBarShowPictures, "photo",
         "sidebar.pictures"},
        {"movies", Place::userFolder, Folder::videos, Setting::menuBarShowMovies, "film",
         "sidebar.movies"},
    }};
    return table[static_cast<std::size_t>(favorite)];
}

} // namespace

namespace TrayFavorites {

QString id(TrayFavorite favorite)
{
    return QString::fromLatin1(info(favorite).id);
}

QUrl url(TrayFavorite favorite)
{
    const FavoriteInfo& entry = info(favorite);
    switch (entry.place) {
    case FavoriteInfo::Place::home:
        return SystemFolderURLs::realHome();
    case FavoriteInfo::Place::applications:
        return QUrl::fromLocalFile(XdgFolders::userApplications());
    case FavoriteInfo::Place::userFolder:
        break;
    }
    return QUrl::fromLocalFile(XdgFolders::userFolder(entry.userFolder));
}

QString settingsKey(TrayFavorite favorite)
{
    return info(favorite).setting.key;
}

QString symbol(TrayFavorite favorite)
{
    return QString::fromLatin1(info(favorite).symbol);
}

QString tooltipKey(TrayFavorite favorite)
{
    return QString::fromLatin1(info(favorite).tooltipKey);
}

QString title(TrayFavorite favorite)
{
    // The tray's folders are the sidebar's standard ones, under the same case names.
    if (const auto kind = fromRaw<SidebarFavoriteKind>(id(favorite)))
        return standardFolderTitle(*kind);
    return L10n::text(tooltipKey(favorite));
}

} // namespace TrayFavorites
