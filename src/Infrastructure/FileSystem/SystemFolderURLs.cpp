#include "Infrastructure/FileSystem/SystemFolderURLs.h"

#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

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
        const QString canonical = QFileInfo(head).canonicalFilePath();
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

QUrl SystemFolderURLs::cloudDriveContainer()
{
    return QUrl::fromLocalFile(realHomePath() + QStringLiteral("/Library/Mobile Documents"));
}

QUrl SystemFolderURLs::cloudStorageRoot()
{
    return QUrl::fromLocalFile(realHomePath() + QStringLiteral("/Library/CloudStorage"));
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
    const QString cloudRoot = cloudStorageRoot().toLocalFile();
    if (isSameOrBelow(path, cloudRoot, Qt::CaseSensitive)) {
        const QString first =
            path.mid(cloudRoot.size() + 1).split(u'/', Qt::SkipEmptyParts).value(0);
        if (first.isEmpty())
            return QUrl::fromLocalFile(cloudRoot);
        return QUrl::fromLocalFile(cloudRoot + u'/' + first);
    }
    const QString container = cloudDriveContainer().toLocalFile();
    if (isSameOrBelow(path, container, Qt::CaseSensitive))
        return QUrl::fromLocalFile(container);
    return std::nullopt;
}

QList<QUrl> SystemFolderURLs::cloudStorageProviders()
{
    const QString root = cloudStorageRoot().toLocalFile();
    QDir folder(root);
    if (!folder.exists())
        return {};
    // Hidden items are dot files here; QDir leaves them out without QDir::Hidden.
    QStringList names = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    const QCollator collator = makeStandardNameCollator();
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QList<QUrl> providers;
    providers.reserve(names.size());
    for (const QString& name : names)
        providers.append(QUrl::fromLocalFile(root + u'/' + name));
    return providers;
}

QString SystemFolderURLs::displayName(const QUrl& providerFolder)
{
    const QString folderName = QFileInfo(standardised(providerFolder.toLocalFile())).fileName();
    const auto [raw, account] = providerParts(folderName);
    QString name = raw;
    if (raw == QStringLiteral("GoogleDrive"))
        name = QStringLiteral("Google Drive");
    else if (raw == QStringLiteral("iCloudDrive"))
        name = QStringLiteral("iCloud Drive");
    if (account && !account->isEmpty())
        name += QStringLiteral(" (") + *account + u')';
    return name;
}

std::pair<QString, std::optional<QString>>
SystemFolderURLs::providerParts(const QString& folderName)
{
    const qsizetype hyphen = folderName.indexOf(u'-');
    if (hyphen < 0)
        return {folderName, std::nullopt};
    return {folderName.left(hyphen), folderName.mid(hyphen + 1)};
}
