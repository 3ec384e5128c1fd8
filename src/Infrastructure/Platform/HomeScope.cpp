#include "Infrastructure/Platform/HomeScope.h"

#include "Infrastructure/Platform/AppFolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The resolved path where it exists, else the cleaned path as given.
QString resolvedPath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

bool HomeScope::contains(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString home = resolvedPath(AppFolders::realHome()).toLower();
    const QString path = resolvedPath(url.toLocalFile()).toLower();
    if (path == home)
        return true;
    return path.startsWith(home.endsWith(u'/') ? home : home + u'/');
}
