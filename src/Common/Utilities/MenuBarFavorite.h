#pragma once

#include <QString>
#include <QUrl>

#include <array>

// The eight standard folders the menu-bar extra's status bar can offer, in the order it shows
// them. Home and the folders in it lie in the login user's real home folder (from the password
// database, never $HOME); whether a folder exists is not checked. Pure apart from the one
// password-database read; any thread.
enum class MenuBarFavorite {
    home,
    documents,
    desktop,
    downloads,
    applications,
    music,
    pictures,
    movies
};

inline constexpr std::array<MenuBarFavorite, 8> allMenuBarFavorites{
    MenuBarFavorite::home,      MenuBarFavorite::documents,    MenuBarFavorite::desktop,
    MenuBarFavorite::downloads, MenuBarFavorite::applications, MenuBarFavorite::music,
    MenuBarFavorite::pictures,  MenuBarFavorite::movies};

namespace MenuBarFavorites {

// The case name ("home", "documents", ...): the identity of the status bar's buttons.
QString id(MenuBarFavorite favorite);
// The folder, computed on each call.
QUrl url(MenuBarFavorite favorite);
// The setting that shows the folder's button ("menuBarShowHome", ...; default true).
QString settingsKey(MenuBarFavorite favorite);
// The symbol of its button ("house", "doc", ...).
QString symbol(MenuBarFavorite favorite);
// The localisation key of its tooltip ("sidebar.home", ...).
QString tooltipKey(MenuBarFavorite favorite);

} // namespace MenuBarFavorites
