#pragma once

#include <QString>
#include <QUrl>

#include <array>

// The eight standard folders the tray's status bar can offer, in the order it shows
// them. Home and the folders in it lie in the login user's real home folder (from the password
// database, never $HOME); whether a folder exists is not checked. Pure apart from the one
// password-database read; any thread.
enum class TrayFavorite {
    home,
    documents,
    desktop,
    downloads,
    applications,
    music,
    pictures,
    movies
};

inline constexpr std::array<TrayFavorite, 8> allTrayFavorites{
    TrayFavorite::home,      TrayFavorite::documents,    TrayFavorite::desktop,
    TrayFavorite::downloads, TrayFavorite::applications, TrayFavorite::music,
    TrayFavorite::pictures,  TrayFavorite::movies};

namespace TrayFavorites {

// The case name ("home", "documents", ...): the identity of the status bar's buttons.
QString id(TrayFavorite favorite);
// The folder, computed on each call.
QUrl url(TrayFavorite favorite);
// The setting that shows the folder's button ("menuBarShowHome", ...; default true).
QString settingsKey(TrayFavorite favorite);
// The symbol of its button ("house", "doc", ...).
QString symbol(TrayFavorite favorite);
// The localisation key of its tooltip ("sidebar.home", ...).
QString tooltipKey(TrayFavorite favorite);
// Its name as the tray and the settings show it: the tooltip's text, or the folder's own name
// where the desktop names it in the user's language ("Dokumente").
QString title(TrayFavorite favorite);

} // namespace TrayFavorites
