#include "Features/Deck/ViewModels/BookmarkFavoriteLocator.h"

#include "Domain/Models/SidebarFavorite.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/SecurityScopedBookmark.h"

BookmarkFavoriteLocator::~BookmarkFavoriteLocator()
{
    for (const QUrl& url : std::as_const(m_accesses))
        SecurityScopedBookmark::stopAccessing(url);
}

std::optional<QUrl> BookmarkFavoriteLocator::displayURL(const SidebarFavorite& favorite)
{
    if (const auto data = favorite.bookmarkData()) {
        if (auto url = SecurityScopedBookmark::resolvePreferringScope(*data))
            return url;
    }
    if (favorite.pathString().isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(favorite.pathString());
}

std::optional<QUrl> BookmarkFavoriteLocator::startAccess(const SidebarFavorite& favorite)
{
    const std::optional<QUrl> url = displayURL(favorite);
    if (!url || SystemFolderURLs::isWithinHomeScope(*url) || m_accesses.contains(*url))
        return url;
    if (SecurityScopedBookmark::startAccessing(*url)) {
        if (m_accesses.size() >= kMaxAccesses)
            SecurityScopedBookmark::stopAccessing(m_accesses.takeFirst());
        m_accesses.append(*url);
    }
    return url;
}
