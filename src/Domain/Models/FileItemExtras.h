#pragma once

#include "Domain/Models/LauncherAppearance.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fields of a FileItem that almost every listed file leaves empty: tags, cloud status, the
// target of a link, what the Trash records of a trashed item and how a launcher shows. A listing
// holds one FileItem per child, so keeping these out of the record saves about a hundred bytes
// for each of them; FileItem holds one shared, immutable copy only for the items that set any of
// them. Plain value, any thread.
struct FileItemExtras {
    QStringList tagNames;
    // One colour index per tag name, same order (0 = no colour).
    QList<int> tagColorIndices;
    bool hasCustomIcon = false;
    std::optional<QString> downloadingStatusRaw;
    std::optional<bool> aliasTargetIsDirectory;
    std::optional<QString> resolvedAliasTargetPath;
    // Where a trashed item was before it was trashed, and when it was trashed; the name it had
    // there is the last component of that path, kept apart for the sort by name.
    std::optional<QString> trashOriginalPath;
    QString trashOriginalName;
    std::optional<QDateTime> trashDeletionDate;
    std::optional<LauncherAppearance> launcher;

    bool operator==(const FileItemExtras&) const = default;
};
