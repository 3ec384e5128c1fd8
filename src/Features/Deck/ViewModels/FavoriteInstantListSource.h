#pragma once

#include "Domain/Models/SidebarFavorite.h"
#include "Features/Deck/ViewModels/InstantListSource.h"

#include <QPointer>

#include <memory>

class NavigationCoordinator;
class SidebarFavoriteResolver;

// The cascading menu of a sidebar favourite in the deck's favourites popover: rooted at the
// favourite's folder; a chosen folder is shown in the active panel, a chosen file opened and
// selected there. The menu's item argument is ignored (`placeholderItem` stands in for it; it is
// never stored). Main thread only.
class FavoriteInstantListSource : public InstantListSource {
public:
    FavoriteInstantListSource(SidebarFavorite& favorite, SidebarFavoriteResolver& resolver,
                              NavigationCoordinator& coordinator);
    ~FavoriteInstantListSource() override;

    BookmarkItem& placeholderItem() const { return *m_placeholderItem; }

    std::optional<QUrl> instantListRootURL(BookmarkItem& item) override;
    void openChild(const QUrl& url, bool isDirectory) override;

private:
    std::unique_ptr<BookmarkItem> m_placeholderItem;
    QPointer<SidebarFavorite> m_favorite;
    SidebarFavoriteResolver& m_resolver;
    NavigationCoordinator& m_coordinator;
};
