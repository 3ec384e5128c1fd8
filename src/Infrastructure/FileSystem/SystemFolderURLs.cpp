#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include "Infrastructure/CloudFolders/CloudStorageClients.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex knownProvidersLock;
QList<CloudStorageProvider> knownProviders;

QString standardised(const QString& path)
{
    return QDir::cleanPath(path);
}

// Resolves the links of the longest existing leading part; the rest stays as written, so a path
// that does not exist yet still compares sensibly.
QString resolvingSymlinks(const QString& path)
{
    QString head = standardised(path);
    // On a share or a FUSE mount the path is compared as written: resolving its links would ask
    // a file system that may have stopped answering.
    if (PathProbe::mayStopAnswering(head))
        return head;
    QString tail;
    for (;;) {
        const QString canonical = FileStatus::canonical(head);
        if (!canonical.isEmpty())
            return standardised(canonical + tail);
        const qsizetype slash = head.lastIndexOf(u'/');
        if (slash <= 0)
            return standardised(path);
        tail.prepend(head.mid(slash));
        head.truncate(slash);
    }
}

bool isSameOrBelow(const QString& path, const QString& folder, Qt::CaseSensitivity cs)
{
    if (path.compare(folder, cs) == 0)
        return true;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix, cs);
}

} // namespace

QString SystemFolderURLs::realHomePath()
{
    return standardised(AppFolders::realHome());
}

QUrl SystemFolderURLs::realHome()
{
    return QUrl::fromLocalFile(realHomePath());
}

bool SystemFolderURLs::isWithinHomeScope(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString home = resolvingSymlinks(realHomePath());
    const QString target = resolvingSymlinks(url.toLocalFile());
    return isSameOrBelow(target, home, Qt::CaseInsensitive);
}

std::optional<QUrl> SystemFolderURLs::cloudDomainRoot(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = standardised(url.toLocalFile());
    // A client may sync a folder inside another's (or below a mount): the innermost wins.
    QString innermost;
    for (const CloudStorageProvider& provider : knownCloudStorageProviders()) {
        const QString folder = standardised(provider.folder.toLocalFile());
        if (isSameOrBelow(path, folder, Qt::CaseSensitive) && folder.size() > innermost.size())
            innermost = folder;
    }
    if (innermost.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(innermost);
}

QList<QUrl> SystemFolderURLs::cloudStorageProviders()
{
    const QList<CloudStorageProvider> found =
        CloudStorageClients::find(CloudStorageClients::systemPlaces());
    {
        const QMutexLocker lock(&knownProvidersLock);
        knownProviders = found;
    }
    QList<QUrl> folders;
    folders.reserve(found.size());
    for (const CloudStorageProvider& provider : found)
        folders.append(provider.folder);
    return folders;
}

QList<CloudStorageProvider> SystemFolderURLs::knownCloudStorageProviders()
{
    const QMutexLocker lock(&knownProvidersLock);
    return knownProviders;
}

QString SystemFolderURLs::displayName(const QUrl& providerFolder)
{
    const QString path = standardised(providerFolder.toLocalFile());
    for (const CloudStorageProvider& provider : knownCloudStorageProviders()) {
        if (standardised(provider.folder.toLocalFile()) == path)
            return provider.name;
    }
    return QFileInfo(path).fileName();
}
