#pragma once

#include "Domain/Models/SidebarFavoriteKind.h"
#include "Features/Deck/Views/DeckFixedChip.h"

#include <QUrl>

#include <functional>
#include <memory>

class FavoriteInstantListSource;
class FavoriteLocator;
class ModelContext;
class NavigationCoordinator;
class SidebarFavorite;

// The deck's favourites chip: its popup lists every sidebar favourite by sort order (hidden ones
// too); a click opens the favourite's folder in the active panel, a right-click its cascading
// folder menu. Each opening gets a new locator, whose accesses end when the popup closes.
class FavoritesChip : public DeckFixedChip {
    Q_OBJECT

public:
    using LocatorFactory = std::function<std::unique_ptr<FavoriteLocator>()>;

    FavoritesChip(ModelContext& context, NavigationCoordinator& coordinator,
                  LocatorFactory makeLocator, QWidget* parent = nullptr);
    ~FavoritesChip() override;

protected:
    void fillPopup(DeckPopupList& popup) override;

private:
    ModelContext& m_context;
    NavigationCoordinator& m_coordinator;
    LocatorFactory m_makeLocator;
    std::shared_ptr<FavoriteLocator> m_locator;
    std::vector<std::unique_ptr<FavoriteInstantListSource>> m_sources;
};
