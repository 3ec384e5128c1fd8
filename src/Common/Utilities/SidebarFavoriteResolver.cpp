#include "Common/Utilities/SidebarFavoriteResolver.h"

#include "Domain/Models/SidebarFavorite.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/ItemReference.h"

namespace {

QUrl applicationsFolder()
{
#ifdef Q_OS_MACOS
    return QUrl::fromLocalFile(QStringLiteral("/Applications"));
#else
    // Where this user's desktop entries live.
    return QUrl::fromLocalFile(XdgFolders::userApplications());
#endif
}

// A user folder by the name the desktop gave it ("Dokumente").
QUrl userFolderURL(XdgFolders::UserFolder folder)
{
    return QUrl::fromLocalFile(XdgFolders::userFolder(folder));
}

} // namespace

SidebarFavoriteResolver::~SidebarFavoriteResolver()
{
    for (const Scope& scope : std::as_const(m_scopeStack))
        ItemReference::stopAccessing(scope.url);
}

std::optional<QUrl> SidebarFavoriteResolver::systemURL(SidebarFavoriteKind kind)
{
    switch (kind) {
    case SidebarFavoriteKind::home:
        return SystemFolderURLs::realHome();
    case SidebarFavoriteKind::documents:
        return userFolderURL(XdgFolders::UserFolder::documents);
    case SidebarFavoriteKind::desktop:
        return userFolderURL(XdgFolders::UserFolder::desktop);
    case SidebarFavoriteKind::downloads:
        return userFolderURL(XdgFolders::UserFolder::downloads);
    case SidebarFavoriteKind::applications:
        return applicationsFolder();
    case SidebarFavoriteKind::movies:
        return userFolderURL(XdgFolders::UserFolder::videos);
    case SidebarFavoriteKind::music:
        return userFolderURL(XdgFolders::UserFolder::music);
    case SidebarFavoriteKind::pictures:
        return userFolderURL(XdgFolders::UserFolder::pictures);
    case SidebarFavoriteKind::custom:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QUrl> SidebarFavoriteResolver::displayURL(const SidebarFavorite& favorite)
{
    if (const auto system = systemURL(favorite.kind()))
        return system;
    if (const auto cached = m_cache.constFind(favorite.id()); cached != m_cache.cend())
        return *cached;
    std::optional<QUrl> url;
    if (const auto data = favorite.bookmarkData())
        url = ItemReference::resolvePreferringScope(*data);
    if (!url)
        url = QUrl::fromLocalFile(favorite.pathString());
    m_cache.insert(favorite.id(), *url);
    return url;
}

std::optional<QUrl> SidebarFavoriteResolver::startAccess(const SidebarFavorite& favorite)
{
    const auto url = displayURL(favorite);
    if (!url || favorite.kind() != SidebarFavoriteKind::custom)
        return url;
    if (SystemFolderURLs::isWithinHomeScope(*url))
        return url;
    for (qsizetype i = 0; i < m_scopeStack.size(); ++i) {
        if (m_scopeStack[i].id == favorite.id()) {
            const Scope scope = m_scopeStack.takeAt(i);
            m_scopeStack.append(scope);
            return scope.url;
        }
    }
    if (ItemReference::startAccessing(*url)) {
        if (m_scopeStack.size() >= kScopeLimit)
            ItemReference::stopAccessing(m_scopeStack.takeFirst().url);
        m_scopeStack.append(Scope{favorite.id(), *url});
    }
    return url;
}

void SidebarFavoriteResolver::invalidate(const SidebarFavorite& favorite)
{
    m_cache.remove(favorite.id());
    for (qsizetype i = 0; i < m_scopeStack.size(); ++i) {
        if (m_scopeStack[i].id == favorite.id()) {
            ItemReference::stopAccessing(m_scopeStack.takeAt(i).url);
            return;
        }
    }
}
