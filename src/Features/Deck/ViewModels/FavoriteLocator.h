#pragma once

#include <QUrl>

#include <optional>

class SidebarFavorite;

// Where a sidebar favourite's folder is, for the deck's favourites popover: the URL to show and
// the URL to open with access started. One per popover opening; ending it ends the accesses it
// started. Main thread only.
class FavoriteLocator {
public:
    virtual ~FavoriteLocator() = default;
    virtual std::optional<QUrl> displayURL(const SidebarFavorite& favorite) = 0;
    virtual std::optional<QUrl> startAccess(const SidebarFavorite& favorite) = 0;
};
