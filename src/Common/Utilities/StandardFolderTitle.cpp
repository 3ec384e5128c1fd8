/*
 * Looks up the app's own translated word for a favorite first, then hands it with the matching
 * desktop folder kind to XdgFolders, whose answer becomes the title.
 */
#include "Common/Utilities/StandardFolderTitle.h"

#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/XdgFolders.h"

QString standardFolderTitle(SidebarFavoriteKind kind)
{
    using Folder = XdgFolders::UserFolder;
    const QString title = L10n::text(QStringLiteral("sidebar.") + rawName(kind));
    switch (kind) {
    case SidebarFavoriteKind::documents:
        return XdgFolders::userFolderTitle(Folder::documents, title);
    case SidebarFavoriteKind::desktop:
        return XdgFolders::userFolderTitle(Folder::desktop, title);
    case SidebarFavoriteKind::downloads:
        return XdgFolders::userFolderTitle(Folder::downloads, title);
    case SidebarFavoriteKind::movies:
        return XdgFolders::userFolderTitle(Folder::videos, title);
    case SidebarFavoriteKind::music:
        return XdgFolders::userFolderTitle(Folder::music, title);
    case SidebarFavoriteKind::pictures:
        return XdgFolders::userFolderTitle(Folder::pictures, title);
    // These kinds have no counterpart in the mapping and keep the app's word. With no default
    // label, a compiler that checks switches can point out a newly added kind.
    case SidebarFavoriteKind::home:
    case SidebarFavoriteKind::applications:
    case SidebarFavoriteKind::custom:
        break;
    }
    return title;
}
