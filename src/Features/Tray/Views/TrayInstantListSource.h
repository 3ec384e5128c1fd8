#pragma once

#include "Features/Deck/ViewModels/InstantListSource.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"

// Feeds the folder menus of the deck items listed in the menu-bar popover. Has a resolver of its
// own, sharing no cache or access with the deck's. Main thread; one process-wide instance.
class TrayInstantListSource : public InstantListSource {
public:
    static TrayInstantListSource& shared();

    // `item`'s folder, with access started, when its bookmark resolves to an existing folder; a
    // file or a dead bookmark has no menu. The access stays open until the resolver gives it up.
    std::optional<QUrl> instantListRootURL(BookmarkItem& item) override;

    // A folder opens in the main window as a menu-bar navigation, bringing the window forward; a
    // file opens in its default application and leaves the app in the background.
    void openChild(const QUrl& url, bool isDirectory) override;

private:
    BookmarkResolver m_resolver;
};
