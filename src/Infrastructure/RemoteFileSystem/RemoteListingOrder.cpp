/*
 * Sorts remote listings in place, with folders ahead of files and each group by the name rule its
 * caller passes in. Entries whose names compare equal keep the order they came in.
 */
#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"

#include "Domain/Support/StandardNameOrder.h"

#include <algorithm>

namespace {

template <typename Less> void sortFoldersFirst(QList<RemoteFileEntry>& entries, Less nameLess)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const RemoteFileEntry& a, const RemoteFileEntry& b) {
                         // Names are compared only between entries of the same kind, so a folder
                         // "z" still precedes a file "a".
                         if (a.isDirectory != b.isDirectory)
                             return a.isDirectory;
                         return nameLess(a.name, b.name);
                     });
}

} // namespace

namespace RemoteListingOrder {

void sortStandard(QList<RemoteFileEntry>& entries)
{
    const QCollator collator = makeStandardNameCollator();
    sortFoldersFirst(
        entries, [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

void sortCaseInsensitive(QList<RemoteFileEntry>& entries)
{
    sortFoldersFirst(entries, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

} // namespace RemoteListingOrder
