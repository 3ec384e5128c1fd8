#include "Features/Deck/ViewModels/DirectoryChildEntry.h"

#include "Domain/Support/StandardNameOrder.h"

#include <QDir>
#include <QFileInfo>
#include <QHashFunctions>

#include <algorithm>

std::optional<QList<DirectoryChildEntry>> DirectoryChildEntry::listing(const QUrl& folder)
{
    const QFileInfo info(folder.toLocalFile());
    if (!folder.isLocalFile() || !info.isDir())
        return std::nullopt;
    QDir dir(info.absoluteFilePath());
    if (!dir.isReadable())
        return std::nullopt;
    QList<DirectoryChildEntry> entries;
    for (const QFileInfo& child :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort)) {
        entries.append({QUrl::fromLocalFile(child.absoluteFilePath()), child.fileName(),
                        child.isDir() && !child.isSymLink()});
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
