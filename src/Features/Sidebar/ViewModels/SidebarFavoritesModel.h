#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

class ModelContext;
class NotificationCenter;
class SidebarFavorite;
class SidebarFavoriteResolver;
class UserDefaults;

// The rules and commands of the sidebar's favourites: the eight standard folders (created by the
// section itself, hidden one by one through "showFavorite…" settings) and the items the user
// dropped on it. Works on every `SidebarFavorite` of the store in `sortOrder` order, hidden ones
// included. Each command that writes ends by saving the context and posting
// "TessaplumeBookmarksDidChange"; a failed save is logged and the notice is posted all the same.
// Main thread only.
class SidebarFavoritesModel {
public:
    // The fixed id that marks the drop zone under the last favourite while files hover over it.
    static QUuid endSentinel();

    SidebarFavoritesModel(ModelContext& context, UserDefaults& defaults,
                          SidebarFavoriteResolver& resolver, NotificationCenter& center);

    // Every favourite, ascending `sortOrder`; empty when the store cannot be read.
    QList<SidebarFavorite*> favorites() const;

    // Standard favourites follow their "showFavorite…" setting; others always show.
    bool isVisible(const SidebarFavorite& favorite) const;
    // The folder the row shows and the highlight compares.
    QUrl rowURL(const SidebarFavorite& favorite) const;
    // The row's symbol: one per standard kind; "folder" or "doc" for others, by what is on disk.
    static QString iconSymbol(const SidebarFavorite& favorite, const QUrl& url);
    // The localised title of a standard kind, the stored name of any other.
    static QString title(const SidebarFavorite& favorite);
    // Whether the favourite may be removed (anything but the eight standard kinds).
    static bool isRemovable(const SidebarFavorite& favorite);

    // Appends the missing standard kinds (path "/", no bookmark) after the largest `sortOrder`;
    // writes nothing when none is missing.
    void seedSystemFavoritesIfNeeded();
    // Puts `fromID` just before `toTargetID` and renumbers 0…n-1; nothing for equal or unknown ids.
    void moveFavorite(const QUuid& fromID, const QUuid& toTargetID);
    // New custom favourites for the URLs whose path is no stored favourite's, just before
    // `beforeID`, renumbering 0…n-1; with no or an unknown id they are appended instead.
    void insertFavorites(const QList<QUrl>& urls, const std::optional<QUuid>& beforeID);
    // New custom favourites after the largest `sortOrder`; commits even when all were skipped.
    void addFavorites(const QList<QUrl>& urls);
    // Forgets the favourite's folder and scope, then deletes it; standard kinds are kept.
    void removeFavorite(SidebarFavorite& favorite);

private:
    void commit(const QString& operation);
    QStringList storedPaths(const QList<SidebarFavorite*>& list) const;
    static std::optional<QByteArray> bookmarkFor(const QUrl& url);
    static qint64 nextSortOrder(const QList<SidebarFavorite*>& list);

    ModelContext& m_context;
    UserDefaults& m_defaults;
    SidebarFavoriteResolver& m_resolver;
    NotificationCenter& m_center;
};
