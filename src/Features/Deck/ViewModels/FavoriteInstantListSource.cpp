#include "Features/Deck/ViewModels/FavoriteInstantListSource.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Features/Deck/ViewModels/ActivePanelReveal.h"
#include "Infrastructure/Platform/PathProbe.h"

FavoriteInstantListSource::FavoriteInstantListSource(SidebarFavorite& favorite,
                                                     SidebarFavoriteResolver& resolver,
                                                     NavigationCoordinator& coordinator)
    : m_placeholderItem(std::make_unique<BookmarkItem>(QString(), QByteArray(), 0, nullptr, false))
    , m_favorite(&favorite)
    , m_resolver(resolver)
    , m_coordinator(coordinator)
{
}

FavoriteInstantListSource::~FavoriteInstantListSource() = default;

std::optional<QUrl> FavoriteInstantListSource::instantListRootURL(BookmarkItem&)
{
    if (!m_favorite)
        return std::nullopt;
    const std::optional<QUrl> url = m_resolver.startAccess(*m_favorite);
    if (!url)
        return std::nullopt;
    const PathProbe::Kind kind = PathProbe::kindWithin(url->toLocalFile());
    if (kind != PathProbe::Kind::folder && kind != PathProbe::Kind::notAnswering)
        return std::nullopt;
    return url;
}

void FavoriteInstantListSource::openChild(const QUrl& url, bool isDirectory)
{
    if (isDirectory)
        m_coordinator.navigate(url);
    else
        revealInActivePanel(m_coordinator, url);
}
