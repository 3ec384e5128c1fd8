#pragma once

#include "Features/Deck/ViewModels/FavoriteLocator.h"

#include <QList>

// Finds a favourite through its stored bookmark (security-scoped first, then plain), else its
// stored path. Access is started only outside the home folder, at most `kMaxAccesses` at once
// (the least recently started is stopped first), and all are stopped when the locator goes.
class BookmarkFavoriteLocator : public FavoriteLocator {
public:
    static constexpr qsizetype kMaxAccesses = 32;

    BookmarkFavoriteLocator() = default;
    BookmarkFavoriteLocator(const BookmarkFavoriteLocator&) = delete;
    BookmarkFavoriteLocator& operator=(const BookmarkFavoriteLocator&) = delete;
    ~BookmarkFavoriteLocator() override;

    std::optional<QUrl> displayURL(const SidebarFavorite& favorite) override;
    std::optional<QUrl> startAccess(const SidebarFavorite& favorite) override;

private:
    QList<QUrl> m_accesses;
};
