#include "Features/Tray/Views/TrayInstantListSource.h"

#include "Common/Utilities/URLActionHandler.h"
#include "Features/Tray/Views/TrayWindowAccess.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/WorkspaceOpener.h"

TrayInstantListSource& TrayInstantListSource::shared()
{
    static TrayInstantListSource source;
    return source;
}

std::optional<QUrl> TrayInstantListSource::instantListRootURL(BookmarkItem& item)
{
    const std::optional<QUrl> url = m_resolver.startAccess(item);
    if (!url || !FileStatus::isFolder(url->toLocalFile()))
        return std::nullopt;
    return url;
}

void TrayInstantListSource::openChild(const QUrl& url, bool isDirectory)
{
    if (!isDirectory) {
        WorkspaceOpener::open(url);
        return;
    }
    URLActionHandler::shared().navigateTrusted(url, true);
    TrayWindowAccess::showMainWindow();
}
