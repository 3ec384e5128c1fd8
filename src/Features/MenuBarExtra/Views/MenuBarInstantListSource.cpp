#include "Features/MenuBarExtra/Views/MenuBarInstantListSource.h"

#include "Common/Utilities/URLActionHandler.h"
#include "Features/MenuBarExtra/Views/MenuBarWindowAccess.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

#include <QFileInfo>

MenuBarInstantListSource& MenuBarInstantListSource::shared()
{
    static MenuBarInstantListSource source;
    return source;
}

std::optional<QUrl> MenuBarInstantListSource::instantListRootURL(BookmarkItem& item)
{
    const std::optional<QUrl> url = m_resolver.startAccess(item);
    if (!url || !QFileInfo(url->toLocalFile()).isDir())
        return std::nullopt;
    return url;
}

void MenuBarInstantListSource::openChild(const QUrl& url, bool isDirectory)
{
    if (!isDirectory) {
        WorkspaceOpener::open(url);
        return;
    }
    URLActionHandler::shared().navigateTrusted(url, true);
    MenuBarWindowAccess::showMainWindow();
}
