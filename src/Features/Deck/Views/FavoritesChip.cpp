#include "Features/Deck/Views/FavoritesChip.h"

#include "Common/UI/FavoriteIconView.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/FavoriteInstantListSource.h"
#include "Features/Deck/Views/DeckPopupList.h"
#include "Features/Deck/Views/InstantListMenu.h"
#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"
#include "Infrastructure/Persistence/ModelContext.h"

#include <QFileInfo>

FavoritesChip::FavoritesChip(ModelContext& context, NavigationCoordinator& coordinator,
                             QWidget* parent)
    : DeckFixedChip(QStringLiteral("star.fill"), L10n::text("tessaplume.favorites.help"), 220,
                    parent)
    , m_context(context)
    , m_coordinator(coordinator)
{
    connect(&context, &ModelContext::saved, this, [this] { refreshPopup(); });
}

FavoritesChip::~FavoritesChip() = default;

void FavoritesChip::fillPopup(DeckPopupList& popup)
{
    if (!m_resolver) {
        m_resolver = std::make_shared<SidebarFavoriteResolver>();
        // The resolver and the menu sources live as long as this opening of the popup.
        connect(&popup, &DeckPopupList::dismissed, this, [this] {
            m_sources.clear();
            m_resolver.reset();
        });
    }
    QList<SidebarFavorite*> favorites;
    try {
        favorites = m_context.fetch<SidebarFavorite>();
    } catch (const AppError&) {
    }
    QList<DeckPopupList::Row> rows;
    NavigationCoordinator& coordinator = m_coordinator;
    QPointer<DeckPopupList> list = &popup;
    std::map<QUuid, std::unique_ptr<FavoriteInstantListSource>> sources;
    for (SidebarFavorite* favorite : favorites) {
        const QUrl url =
            m_resolver->displayURL(*favorite).value_or(QUrl::fromLocalFile(favorite->pathString()));
        auto kept = m_sources.extract(favorite->id());
        std::unique_ptr<FavoriteInstantListSource>& source = sources[favorite->id()];
        source = kept ? std::move(kept.mapped())
                      : std::make_unique<FavoriteInstantListSource>(*favorite, *m_resolver,
                                                                    m_coordinator);
        DeckPopupList::Row row;
        row.icon = FavoriteIconView::iconFor(url, SidebarFavoritesModel::iconSymbol(*favorite, url));
        row.title = SidebarFavoritesModel::title(*favorite);
        row.toolTip = FileNameBytes::displayed(url.toLocalFile());
        QPointer<SidebarFavorite> target = favorite;
        // The popup closes first; a resolver released by that stays alive for this click.
        const std::shared_ptr<SidebarFavoriteResolver> resolver = m_resolver;
        row.onClick = [&coordinator, resolver, target] {
            if (!target)
                return;
            if (const auto opened = resolver->startAccess(*target))
                coordinator.navigate(*opened);
        };
        // The row's menu may outlive this filling: it holds the source weakly, which stays while
        // the favourite is listed; the source of a favourite removed meanwhile opens nothing.
        row.showMenu = [weakSource = source->weakReference(), item = &source->placeholderItem(),
                        list](const QPoint& globalPosition) {
            if (weakSource.expired())
                return;
            InstantListMenu::Options options;
            options.onActivate = [list] {
                if (list)
                    list->close();
            };
            if (auto menu = InstantListMenu::make(*item, weakSource, std::move(options)))
                menu->run(globalPosition);
        };
        rows.append(row);
    }
    m_sources = std::move(sources);
    popup.setRows(rows, L10n::text("tessaplume.favorites.empty"));
}
