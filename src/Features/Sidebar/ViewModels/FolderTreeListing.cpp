/*
 * Lists folders for the sidebar tree and answers path questions about it. `children` lists one
 * folder, sorts the result, and lists each subfolder once more to learn whether it can be
 * unfolded; `childrenAsync` does the same on a worker pool. The cancel flag is only polled between
 * steps, so a directory read already under way runs to its end.
 */
#include "Features/Sidebar/ViewModels/FolderTreeListing.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QCollator>
#include <QtConcurrent>

#include <algorithm>

#include <sys/stat.h>

namespace {

// The folders inside `path` that are not hidden, by their names' bytes, whatever those are, each
// as its text form's path. Symbolic links are left out; an entry whose kind cannot be read stays.
QStringList visibleSubfolders(const QString& path)
{
    QList<QByteArray> names;
    try {
        // A folder that cannot be read yields the same empty list as an empty one, so callers
        // cannot tell the two apart.
        names = DirectoryEntries::names(FileNameBytes::fromText(path));
    } catch (const std::exception&) {
        return {};
    }
    QStringList folders;
    for (const QByteArray& name : std::as_const(names)) {
        if (name.startsWith('.'))
            continue;
        // For the root this gives "/usr" and not "//usr".
        const QString child =
            (path.endsWith(u'/') ? path : path + u'/') + FileNameBytes::toText(name);
        const std::optional<struct stat> status = FileStatus::of(child);
        if (!status || S_ISDIR(status->st_mode))
            folders << child;
    }
    return folders;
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
    QStringList entries = visibleSubfolders(folder.toLocalFile());
    if (cancelled)
        return std::nullopt;
    QCollator collator = makeStandardNameCollator();
    const auto nameOf = [](const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); };
    // Compares last components only: "/a/Doc" is sorted as "Doc". Names the collator deems equal
    // keep their listing order.
    std::stable_sort(entries.begin(), entries.end(), [&](const QString& a, const QString& b) {
        return collator.compare(nameOf(a), nameOf(b)) < 0;
    });
    if (cancelled)
        return std::nullopt;
    QList<FolderTreeChildSpec> specs;
    specs.reserve(entries.size());
    for (const QString& entry : std::as_const(entries)) {
        if (cancelled)
            return std::nullopt;
        const QUrl url = QUrl::fromLocalFile(entry);
        // The depth test comes first to spare the probe, which reads a whole directory. A child at
        // depth 31 is probed; one at depth 32 is reported as having no children.
        specs.append({url, childDepth, childDepth < kMaxDepth && containsSubfolder(url)});
    }
    return specs;
}

QFuture<std::optional<QList<FolderTreeChildSpec>>>
childrenAsync(const QUrl& folder, int childDepth, std::shared_ptr<std::atomic_bool> cancelled)
{
    // Everything is captured by value. The shared pointer keeps the flag alive for the task even
    // after the requester has let go of its own copy.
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
    // The root's path already ends in a slash; adding another would make "//", which matches no
    // ordinary path.
    const QString prefix = a.endsWith(QLatin1Char('/')) ? a : a + QLatin1Char('/');
    return b.startsWith(prefix);
}

} // namespace FolderTreeListing
