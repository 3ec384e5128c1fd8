#include "Features/Sidebar/ViewModels/FolderTreeListing.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Symbolic links are left out; an entry whose kind cannot be read stays (QDir only lists what
// it could stat as a folder, plus broken entries it cannot tell apart).
QFileInfoList visibleSubfolders(const QString& path)
{
    return QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                    QDir::NoSort);
}

} // namespace

namespace FolderTreeListing {

bool containsSubfolder(const QUrl& folder)
{
    return !visibleSubfolders(folder.toLocalFile()).isEmpty();
}

std::optional<QList<FolderTreeChildSpec>> children(const QUrl& folder, int childDepth,
                                                   const std::atomic_bool& cancelled)
{
    QFileInfoList entries = visibleSubfolders(folder.toLocalFile());
    if (cancelled)
        return std::nullopt;
    QCollator collator = makeStandardNameCollator();
    std::stable_sort(entries.begin(), entries.end(), [&](const QFileInfo& a, const QFileInfo& b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
    if (cancelled)
        return std::nullopt;
    QList<FolderTreeChildSpec> specs;
    specs.reserve(entries.size());
    for (const QFileInfo& entry : std::as_const(entries)) {
        if (cancelled)
            return std::nullopt;
        const QUrl url = QUrl::fromLocalFile(entry.absoluteFilePath());
        specs.append({url, childDepth, childDepth < kMaxDepth && containsSubfolder(url)});
    }
    return specs;
}

QFuture<std::optional<QList<FolderTreeChildSpec>>>
childrenAsync(const QUrl& folder, int childDepth, std::shared_ptr<std::atomic_bool> cancelled)
{
    return QtConcurrent::run(BlockingWorkPool::instance(), [folder, childDepth, cancelled] {
        return children(folder, childDepth, *cancelled);
    });
}

bool isStrictAncestor(const QUrl& ancestor, const QUrl& url)
{
    const QString a = NavigationHistory::standardized(ancestor).path();
    const QString b = NavigationHistory::standardized(url).path();
    if (a == b)
        return false;
    const QString prefix = a.endsWith(QLatin1Char('/')) ? a : a + QLatin1Char('/');
    return b.startsWith(prefix);
}

} // namespace FolderTreeListing
