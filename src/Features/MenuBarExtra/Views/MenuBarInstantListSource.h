#pragma once

#include <QUrl>

#include <optional>

class BookmarkItem;

// Feeds the folder menus of the deck items listed in the menu-bar popover. Main thread; one
// process-wide instance.
class MenuBarInstantListSource {
public:
    static MenuBarInstantListSource& shared();

    // The folder whose contents form `item`'s menu: its bookmark resolved (with security scope,
    // else without), and only when that is an existing folder; a file or a dead bookmark has no
    // menu.
    std::optional<QUrl> instantListRootURL(const BookmarkItem& item) const;

    // A folder opens in the main window as a menu-bar navigation, bringing the window forward; a
    // file opens in its default application and leaves the app in the background.
    void openChild(const QUrl& url, bool isDirectory) const;
};
