#include "Domain/Models/FolderViewPreference.h"

FolderViewPreference::FolderViewPreference(QObject* parent)
    : PersistentModel(parent)
{
}

FolderViewPreference::FolderViewPreference(const QString& folderPath, FileListViewMode mode,
                                           double iconSize)
    : m_folderPath(folderPath)
    , m_viewModeRaw(rawName(mode))
    , m_iconSize(iconSize)
{
}

void FolderViewPreference::setFolderPath(const QString& value)
{
    if (assign(m_folderPath, value))
        emit folderPathChanged();
}

void FolderViewPreference::setViewModeRaw(const QString& value)
{
    if (assign(m_viewModeRaw, value))
        emit viewModeRawChanged();
}

void FolderViewPreference::setIconSize(double value)
{
    if (assign(m_iconSize, value))
        emit iconSizeChanged();
}

void FolderViewPreference::setVisibleColumnsRaw(const QString& value)
{
    if (assign(m_visibleColumnsRaw, value))
        emit visibleColumnsRawChanged();
}

void FolderViewPreference::setSortColumnRaw(const QString& value)
{
    if (assign(m_sortColumnRaw, value))
        emit sortColumnRawChanged();
}

void FolderViewPreference::setSortAscending(bool value)
{
    if (assign(m_sortAscending, value))
        emit sortAscendingChanged();
}

void FolderViewPreference::setUpdatedAt(const QDateTime& value)
{
    if (assign(m_updatedAt, value))
        emit updatedAtChanged();
}

void FolderViewPreference::setVisibleColumns(const FileListColumnSet& columns)
{
    setVisibleColumnsRaw(encodeVisibleColumns(columns));
}

FileListSortDescriptor FolderViewPreference::sortDescriptor() const
{
    return {fromRaw<FileListColumn>(m_sortColumnRaw).value_or(FileListColumn::name), m_sortAscending};
}

QString FolderViewPreference::encodeVisibleColumns(const FileListColumnSet& columns)
{
    QStringList names;
    for (FileListColumn column : FileListColumns::toggleable()) {
        if (columns.contains(column))
            names.append(rawName(column));
    }
    return names.join(u',');
}

FileListColumnSet FolderViewPreference::decodeVisibleColumns(const QString& raw)
{
    if (raw.isEmpty())
        return FileListColumns::defaultVisible();
    FileListColumnSet columns{FileListColumn::name};
    for (const QString& piece : raw.split(u',', Qt::SkipEmptyParts)) {
        if (const std::optional<FileListColumn> column = fromRaw<FileListColumn>(piece))
            columns.insert(*column);
    }
    return columns;
}
