#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/FolderViewPreference.h"
#include "Features/FileList/ViewModels/FileListSortOrder.h"

QList<FileItem> FileListViewModel::sorted(QList<FileItem> items,
                                          const FileListSortDescriptor& descriptor)
{
    return FileListSortOrder(descriptor).sorted(std::move(items));
}

void FileListViewModel::applySort()
{
    setItems(sorted(m_items, m_sortDescriptor));
}

void FileListViewModel::setSort(FileListColumn column)
{
    FileListSortDescriptor descriptor = m_sortDescriptor;
    if (descriptor.column == column)
        descriptor.ascending = !descriptor.ascending;
    else
        descriptor = FileListSortDescriptor{column, true};
    setSortDescriptorField(descriptor);
    if (m_preferenceRepository)
        m_preferenceRepository->set(m_sortDescriptor, m_currentURL);
    applySort();
}

void FileListViewModel::applySortDescriptor(const FileListSortDescriptor& descriptor)
{
    setSortDescriptorField(descriptor);
    if (m_preferenceRepository)
        m_preferenceRepository->set(m_sortDescriptor, m_currentURL);
    applySort();
}

void FileListViewModel::setVisibleColumns(const FileListColumnSet& columns)
{
    setVisibleColumnsField(columns);
    if (m_preferenceRepository)
        m_preferenceRepository->set(m_visibleColumns, m_currentURL);
}

void FileListViewModel::toggleColumn(FileListColumn column)
{
    if (column == FileListColumn::name)
        return;
    FileListColumnSet columns = m_visibleColumns;
    if (!columns.remove(column))
        columns.insert(column);
    setVisibleColumns(columns);
}

std::optional<std::pair<FileListViewMode, double>> FileListViewModel::loadPreference()
{
    if (!m_preferenceRepository)
        return std::nullopt;
    const FolderViewPreference* preference = m_preferenceRepository->preference(m_currentURL);
    if (!preference)
        return std::nullopt;
    setVisibleColumnsField(preference->visibleColumns());
    setSortDescriptorField(preference->sortDescriptor());
    return std::pair{preference->viewMode(), preference->iconSize()};
}
