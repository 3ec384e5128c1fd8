#include "Infrastructure/Platform/WorkspaceOpener.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"

#include <QDesktopServices>

namespace {

WorkspaceOpener::Handler& installedHandler()
{
    static WorkspaceOpener::Handler handler;
    return handler;
}

} // namespace

bool WorkspaceOpener::open(const QUrl& url)
{
    // xdg-open cannot open a file whose name is not UTF-8; GIO hands the application its bytes.
    if (url.isLocalFile() && FileNameBytes::carriesBytes(url.toLocalFile()))
        return !ApplicationCatalog::shared().openWithDefault(url).has_value();
    if (const Handler& handler = installedHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

void WorkspaceOpener::setHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}
