#pragma once

#include "Domain/Support/RawName.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One column of the local list view. Stored and sent by its raw name, which equals the case name.
// The last two describe trashed items (where they came from, when they went) and are shown only
// while a panel shows the Trash.
enum class FileListColumn {
    name,
    size,
    kind,
    tags,
    modified,
    created,
    lastUsed,
    dateAdded,
    originalLocation,
    dateDeleted
};

using FileListColumnSet = QSet<FileListColumn>;

QString rawName(FileListColumn column);
// The column whose raw name equals `raw` exactly (case included); none for any other text.
template <>
std::optional<FileListColumn> fromRaw<FileListColumn>(QStringView raw);

namespace FileListColumns {
// The eight columns of every folder in declaration order (the Trash's two left out).
const QList<FileListColumn>& allCases();
// The columns only the Trash shows: original location and date deleted.
const QList<FileListColumn>& trashColumns();
// Every column of the table: `allCases` and then `trashColumns`, in declaration order.
const QList<FileListColumn>& tableColumns();
// Every column the user may show or hide: all but `name`, in declaration order.
const QList<FileListColumn>& toggleable();
// name, modified, size and kind: the columns of a folder nobody customised.
FileListColumnSet defaultVisible();
} // namespace FileListColumns

// Columns hash by their raw name, so a set's hash does not depend on the enum's numbering.
size_t qHash(FileListColumn column, size_t seed = 0) noexcept;
