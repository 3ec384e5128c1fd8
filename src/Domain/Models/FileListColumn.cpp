/*
 * Maps list columns to their stored names and back, and supplies the fixed column lists. `rawName`
 * is the one table of names: parsing searches it and hashing uses it. A new column needs a case
 * there and a place in `allCases` or `trashColumns`, or its name will not parse.
 */
#include "Domain/Models/FileListColumn.h"

QString rawName(FileListColumn column)
{
    switch (column) {
    case FileListColumn::name:
        return QStringLiteral("name");
    case FileListColumn::size:
        return QStringLiteral("size");
    case FileListColumn::kind:
        return QStringLiteral("kind");
    case FileListColumn::tags:
        return QStringLiteral("tags");
    case FileListColumn::modified:
        return QStringLiteral("modified");
    case FileListColumn::created:
        return QStringLiteral("created");
    case FileListColumn::lastUsed:
        return QStringLiteral("lastUsed");
    case FileListColumn::dateAdded:
        return QStringLiteral("dateAdded");
    case FileListColumn::originalLocation:
        return QStringLiteral("originalLocation");
    case FileListColumn::dateDeleted:
        return QStringLiteral("dateDeleted");
    }
    // Reached only by a value outside the enumerators; it yields a null string.
    return {};
}

template <>
std::optional<FileListColumn> fromRaw<FileListColumn>(QStringView raw)
{
    // Searches the full table, so the Trash's two columns parse as well. "size" finds its column;
    // "Size" finds none.
    for (FileListColumn column : FileListColumns::tableColumns()) {
        if (rawName(column) == raw)
            return column;
    }
    return std::nullopt;
}

namespace FileListColumns {

const QList<FileListColumn>& allCases()
{
    // Built once on the first call, so callers can hold the reference.
    static const QList<FileListColumn> cases{FileListColumn::name,     FileListColumn::size,
                                             FileListColumn::kind,     FileListColumn::tags,
                                             FileListColumn::modified, FileListColumn::created,
                                             FileListColumn::lastUsed, FileListColumn::dateAdded};
    return cases;
}

const QList<FileListColumn>& trashColumns()
{
    static const QList<FileListColumn> cases{FileListColumn::originalLocation,
                                             FileListColumn::dateDeleted};
    return cases;
}

const QList<FileListColumn>& tableColumns()
{
    // Calling the two functions here builds their lists first, whichever list is asked for first.
    static const QList<FileListColumn> cases = allCases() + trashColumns();
    return cases;
}

const QList<FileListColumn>& toggleable()
{
    static const QList<FileListColumn> cases = [] {
        // Works on a copy, so removing `name` leaves `allCases` whole.
        QList<FileListColumn> result = allCases();
        result.removeAll(FileListColumn::name);
        return result;
    }();
    return cases;
}

FileListColumnSet defaultVisible()
{
    // Returned as a set, so the order written here carries no meaning.
    return {FileListColumn::name, FileListColumn::modified, FileListColumn::size,
            FileListColumn::kind};
}

} // namespace FileListColumns

size_t qHash(FileListColumn column, size_t seed) noexcept
{
    return qHash(rawName(column), seed);
}
