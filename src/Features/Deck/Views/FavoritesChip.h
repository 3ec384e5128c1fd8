#pragma once

#include "Domain/Models/SidebarFavoriteKind.h"
#include "Features/Deck/Views/DeckFixedChip.h"

#include <QUrl>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>

class FavoriteInstantListSource;
class SidebarFavoriteResolver;
class ModelContext;
class NavigationCoordinator;
class SidebarFavorite;

// The deck's favourites chip: its popup lists every sidebar favourite by sort order (hidden ones
// too); a click opens the favourite's folder in the active panel, a right-click its cascading
// folder menu. Favourites resolve as the sidebar resolves them; each opening gets a new resolver,
// whose access scopes end when the popup closes.
class FavoritesChip : public DeckFixedChip {
    Q_OBJECT

public:
    FavoritesChip(ModelContext& context, NavigationCoordinator& coordinator,
                  QWidget* parent = nullptr);
    ~FavoritesChip() override;

protected:
    void fillPopup(DeckPopupList& popup) override;

private:
    ModelContext& m_context;
    NavigationCoordinator& m_coordinator;
    std::shared_ptr<SidebarFavoriteResolver> m_resolver;
    // One per listed favourite, by its id: a row's menu source lives as long as its favourite is
    // listed, across refills, as a row's state does.
    std::map<QUuid, std::unique_ptr<FavoriteInstantListSource>> m_sources;
};
