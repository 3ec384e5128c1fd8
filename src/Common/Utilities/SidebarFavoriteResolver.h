#pragma once

#include "Domain/Models/SidebarFavoriteKind.h"

#include <QHash>
#include <QList>
#include <QUrl>
#include <QUuid>

#include <optional>

class SidebarFavorite;

// Turns sidebar favourites into the folders they name and holds the access scopes that folders
// outside the real home folder need. The standard kinds map to fixed folders and get no scope;
// a custom favourite resolves from its bookmark (with scope, else without), falling back to its
// stored path, and the answer is cached by id until `invalidate`.
//
// At most `kScopeLimit` scopes stay open, least recently used evicted first; all that remain end
// with the resolver. Persists nothing, throws nothing, logs nothing. Each owner has its own
// instance. Main thread only.
class SidebarFavoriteResolver {
public:
    static constexpr qsizetype kScopeLimit = 32;

    SidebarFavoriteResolver() = default;
    SidebarFavoriteResolver(const SidebarFavoriteResolver&) = delete;
    SidebarFavoriteResolver& operator=(const SidebarFavoriteResolver&) = delete;
    // Ends every scope still open, oldest first.
    ~SidebarFavoriteResolver();

    // The folder of a standard kind (under the real home folder, or the applications folder);
    // nothing for `custom`. Pure; nothing checks that the folder exists.
    static std::optional<QUrl> systemURL(SidebarFavoriteKind kind);

    // The favourite's folder; starts no access. Always gives a URL.
    std::optional<QUrl> displayURL(const SidebarFavorite& favorite);
    // The URL to navigate to or list: the display URL, with access started for a custom favourite
    // outside the home folder (once per favourite while its scope stays open).
    std::optional<QUrl> startAccess(const SidebarFavorite& favorite);
    // Forgets the cached URL and ends the favourite's scope, if any.
    void invalidate(const SidebarFavorite& favorite);

    // Open scopes, oldest first.
    qsizetype openScopeCount() const { return m_scopeStack.size(); }

private:
    struct Scope {
        QUuid id;
        QUrl url;
    };

    QHash<QUuid, QUrl> m_cache;
    QList<Scope> m_scopeStack;
};
