#include "Infrastructure/Platform/WorkspaceOpener.h"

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
    if (const Handler& handler = installedHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

void WorkspaceOpener::setHandler(Handler handler)
{
    installedHandler() = std::move(handler);
}
