#include "Features/Deck/ViewModels/DirectoryChildEntry.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/Platform/DirectoryEntries.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QDir>
#include <QHashFunctions>

#include <algorithm>

#include <sys/stat.h>

std::optional<QList<DirectoryChildEntry>> DirectoryChildEntry::listing(const QUrl& folder)
{
    if (!folder.isLocalFile())
        return std::nullopt;
    // By the names' bytes: a child whose name is not text is reached as any other.
    const QString path = QDir::cleanPath(QDir(folder.toLocalFile()).absolutePath());
    if (!FileStatus::isFolder(path))
        return std::nullopt;
    QList<QByteArray> names;
    try {
        names = DirectoryEntries::names(FileNameBytes::fromText(path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    QList<DirectoryChildEntry> entries;
    for (const QByteArray& bytes : std::as_const(names)) {
        if (bytes.startsWith('.'))
            continue;
        const QString name = FileNameBytes::toText(bytes);
        const QString child = path.endsWith(u'/') ? path + name : path + u'/' + name;
        const std::optional<struct stat> status = FileStatus::of(child);
        entries.append({QUrl::fromLocalFile(child), name, status && S_ISDIR(status->st_mode)});
    }
    const QCollator collator = makeStandardNameCollator();
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const DirectoryChildEntry& a, const DirectoryChildEntry& b) {
                         if (a.isDirectory != b.isDirectory)
                             return a.isDirectory;
                         return collator.compare(a.name, b.name) < 0;
                     });
    return entries;
}

size_t qHash(const DirectoryChildEntry& entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.url, entry.name, entry.isDirectory);
}
