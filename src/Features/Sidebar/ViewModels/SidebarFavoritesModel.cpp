#include "Features/Sidebar/ViewModels/SidebarFavoritesModel.h"

#include "Common/Utilities/NotificationCenter.h"
#include "Common/Utilities/NotificationNames.h"
#include "Common/Utilities/SidebarFavoriteResolver.h"
#include "Common/Utilities/StandardFolderTitle.h"
#include "Domain/Models/SidebarFavorite.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Features/Sidebar/ViewModels/SidebarListMove.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <algorithm>

namespace {

const QList<SidebarFavoriteKind>& standardKinds()
{
    static const QList<SidebarFavoriteKind> kinds{
        SidebarFavoriteKind::home,         SidebarFavoriteKind::documents,
        SidebarFavoriteKind::desktop,      SidebarFavoriteKind::downloads,
        SidebarFavoriteKind::applications, SidebarFavoriteKind::movies,
        SidebarFavoriteKind::music,        SidebarFavoriteKind::pictures};
    return kinds;
}

QString showKey(SidebarFavoriteKind kind)
{
    QString name = rawName(kind);
    name[0] = name[0].toUpper();
    return QStringLiteral("showFavorite") + name;
}

void renumber(const QList<SidebarFavorite*>& list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i]->setSortOrder(i);
}

} // namespace

QUuid SidebarFavoritesModel::endSentinel()
{
    static const QUuid sentinel(QStringLiteral("FACADE00-0000-0000-0000-000000000001"));
    return sentinel;
}

SidebarFavoritesModel::SidebarFavoritesModel(ModelContext& context, UserDefaults& defaults,
                                             SidebarFavoriteResolver& resolver,
                                             NotificationCenter& center)
    : m_context(context)
    , m_defaults(defaults)
    , m_resolver(resolver)
    , m_center(center)
{
}

QList<SidebarFavorite*> SidebarFavoritesModel::favorites() const
{
    try {
        return m_context.fetch<SidebarFavorite>();
    } catch (const AppError& error) {
        AppLog::error(LogCategory::sidebar,
                      QStringLiteral("fetchFavorites failed: ") + error.description());
        return {};
    }
}

bool SidebarFavoritesModel::isVisible(const SidebarFavorite& favorite) const
{
    const SidebarFavoriteKind kind = favorite.kind();
    if (kind == SidebarFavoriteKind::custom)
        return true;
    return m_defaults.boolean(showKey(kind), true);
}

QUrl SidebarFavoritesModel::rowURL(const SidebarFavorite& favorite) const
{
    return m_resolver.displayURL(favorite).value_or(QUrl::fromLocalFile(favorite.pathString()));
}

QString SidebarFavoritesModel::iconSymbol(const SidebarFavorite& favorite, const QUrl& url)
{
    switch (favorite.kind()) {
    case SidebarFavoriteKind::home:
        return QStringLiteral("house");
    case SidebarFavoriteKind::documents:
        return QStringLiteral("doc");
    case SidebarFavoriteKind::desktop:
        return QStringLiteral("menubar.dock.rectangle");
    case SidebarFavoriteKind::downloads:
        return QStringLiteral("arrow.down.circle");
    case SidebarFavoriteKind::applications:
        return QStringLiteral("square.grid.3x3");
    case SidebarFavoriteKind::movies:
        return QStringLiteral("film");
    case SidebarFavoriteKind::music:
        return QStringLiteral("music.note");
    case SidebarFavoriteKind::pictures:
        return QStringLiteral("photo");
    case SidebarFavoriteKind::custom:
        break;
    }
    if (!url.isLocalFile())
        return QStringLiteral("doc");
    // A favourite on a mount that does not answer keeps the folder symbol rather than stop the
    // sidebar.
    const PathProbe::Kind kind = PathProbe::kindWithin(url.toLocalFile());
    return kind == PathProbe::Kind::folder || kind == PathProbe::Kind::notAnswering
               ? QStringLiteral("folder")
               : QStringLiteral("doc");
}

QString SidebarFavoritesModel::title(const SidebarFavorite& favorite)
{
    const SidebarFavoriteKind kind = favorite.kind();
    // A custom favourite is named by its item's name, shown as the list shows names.
    return kind == SidebarFavoriteKind::custom ? FileNameBytes::displayed(favorite.displayName())
                                               : standardFolderTitle(kind);
}

bool SidebarFavoritesModel::isRemovable(const SidebarFavorite& favorite)
{
    return favorite.kind() == SidebarFavoriteKind::custom;
}

qint64 SidebarFavoritesModel::nextSortOrder(const QList<SidebarFavorite*>& list)
{
    qint64 next = 0;
    for (const SidebarFavorite* favorite : list)
        next = std::max(next, favorite->sortOrder() + 1);
    return next;
}

QStringList SidebarFavoritesModel::storedPaths(const QList<SidebarFavorite*>& list) const
{
    QStringList paths;
    for (const SidebarFavorite* favorite : list)
        paths.append(favorite->pathString());
    return paths;
}

std::optional<QByteArray> SidebarFavoritesModel::bookmarkFor(const QUrl& url)
{
    return ItemReference::createPreferringScope(url);
}

void SidebarFavoritesModel::seedSystemFavoritesIfNeeded()
{
    const QList<SidebarFavorite*> list = favorites();
    QSet<SidebarFavoriteKind> present;
    for (const SidebarFavorite* favorite : list)
        present.insert(favorite->kind());
    qint64 next = nextSortOrder(list);
    bool created = false;
    for (SidebarFavoriteKind kind : standardKinds()) {
        if (present.contains(kind))
            continue;
        m_context.insert(std::make_unique<SidebarFavorite>(
            QUrl::fromLocalFile(QStringLiteral("/")), kind, rawName(kind), std::nullopt, next++));
        created = true;
    }
    if (created)
        commit(QStringLiteral("seedSystemFavorites"));
}

void SidebarFavoritesModel::moveFavorite(const QUuid& fromID, const QUuid& toTargetID)
{
    const QList<SidebarFavorite*> list = favorites();
    SidebarFavorite* moved = nullptr;
    SidebarFavorite* target = nullptr;
    for (SidebarFavorite* favorite : list) {
        if (!moved && favorite->id() == fromID)
            moved = favorite;
        if (!target && favorite->id() == toTargetID)
            target = favorite;
    }
    if (!moved || !target)
        return;
    const auto reordered = movedBefore(list, moved, target);
    if (!reordered)
        return;
    renumber(*reordered);
    commit(QStringLiteral("moveFavorite"));
}

void SidebarFavoritesModel::insertFavorites(const QList<QUrl>& urls,
                                            const std::optional<QUuid>& beforeID)
{
    if (urls.isEmpty())
        return;
    QList<SidebarFavorite*> list = favorites();
    const auto index = beforeID ? std::find_if(list.cbegin(), list.cend(),
                                               [&](const SidebarFavorite* favorite) {
                                                   return favorite->id() == *beforeID;
                                               })
                                : list.cend();
    if (index == list.cend()) {
        addFavorites(urls);
        return;
    }
    const qsizetype position = index - list.cbegin();
    const QStringList paths = storedPaths(list);
    QList<SidebarFavorite*> created;
    for (const QUrl& url : urls) {
        if (paths.contains(url.path()))
            continue;
        created.append(m_context.insert(std::make_unique<SidebarFavorite>(
            url, SidebarFavoriteKind::custom, std::nullopt, bookmarkFor(url), 0)));
    }
    if (created.isEmpty())
        return;
    for (qsizetype i = 0; i < created.size(); ++i)
        list.insert(position + i, created[i]);
    renumber(list);
    commit(QStringLiteral("insertFavorites"));
}

void SidebarFavoritesModel::addFavorites(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    const QList<SidebarFavorite*> list = favorites();
    const QStringList paths = storedPaths(list);
    qint64 next = nextSortOrder(list);
    for (const QUrl& url : urls) {
        if (paths.contains(url.path()))
            continue;
        m_context.insert(std::make_unique<SidebarFavorite>(url, SidebarFavoriteKind::custom,
                                                           std::nullopt, bookmarkFor(url), next++));
    }
    commit(QStringLiteral("addFavorites"));
}

void SidebarFavoritesModel::removeFavorite(SidebarFavorite& favorite)
{
    if (!isRemovable(favorite))
        return;
    m_resolver.invalidate(favorite);
    m_context.remove(&favorite);
    commit(QStringLiteral("removeFavorite"));
}

void SidebarFavoritesModel::commit(const QString& operation)
{
    try {
        m_context.save();
    } catch (const AppError& error) {
        AppLog::error(LogCategory::sidebar,
                      operation + QStringLiteral(" failed: ") + error.description());
    }
    m_center.post(NotificationName::tessaplumeBookmarksDidChange);
}
