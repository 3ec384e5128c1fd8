#include "Features/FileList/ViewModels/FileTableModel.h"

#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"

FileTableModel::FileTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

bool FileTableModel::showsSame(const FileItem& a, const FileItem& b)
{
    return a == b && a.name == b.name && a.isDirectory == b.isDirectory
           && a.contentType == b.contentType && a.creationDate == b.creationDate
           && a.accessDate == b.accessDate && a.addedDate == b.addedDate
           && a.trashOriginalPath() == b.trashOriginalPath()
           && a.trashDeletionDate() == b.trashDeletionDate() && a.launcher() == b.launcher();
}

void FileTableModel::setItems(const QList<FileItem>& items)
{
    // The list it already shows (a selection change reapplies the inputs): nothing to compare.
    if (items.constData() == m_items.constData() && items.size() == m_items.size())
        return;
    bool sameRows = items.size() == m_items.size();
    for (qsizetype i = 0; sameRows && i < items.size(); ++i)
        sameRows = items.at(i).hasSameUrl(m_items.at(i));
    if (!sameRows) {
        beginResetModel();
        m_items = items;
        m_positions.setItems(m_items);
        endResetModel();
        return;
    }
    QList<int> changed;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!showsSame(items.at(i), m_items.at(i)))
            changed << int(i);
    }
    // The rows share the caller's list rather than each changed row detaching a copy of all.
    m_items = items;
    m_positions.setItems(m_items);
    for (const int row : std::as_const(changed))
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int FileTableModel::rowOf(const QUrl& url) const
{
    return m_positions.indexOf(url).value_or(-1);
}

int FileTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FileListColumns::tableColumns().size());
}

QVariant FileTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileItem& item = m_items.at(index.row());
    const FileListColumn column = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return FileTableCellText::text(item, column);
    case Qt::ToolTipRole:
        return column == FileListColumn::name ? QVariant(FileTableCellText::nameToolTip(item))
                                              : QVariant();
    case Qt::TextAlignmentRole:
        return column == FileListColumn::size ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case ItemRole:
        return QVariant::fromValue(index.row());
    case ColumnRole:
        return int(column);
    default:
        return {};
    }
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= columnCount())
        return {};
    return FileTableColumns::title(columnAt(section));
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
