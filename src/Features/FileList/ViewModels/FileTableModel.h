#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListColumn.h"
#include "Features/FileList/ViewModels/ItemPositions.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of a file table: one per item, one column per FileListColumn in declaration order.
// Replacing the items keeps the rows when the same URLs come in the same order and refreshes
// exactly the rows whose shown fields changed, so a reload keeps scroll position and selection
// but never shows stale kinds or dates.
class FileTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { ItemRole = Qt::UserRole + 1, ColumnRole };

    explicit FileTableModel(QObject* parent = nullptr);

    const QList<FileItem>& items() const { return m_items; }
    void setItems(const QList<FileItem>& items);
    // The row of the item with `url`, or -1.
    int rowOf(const QUrl& url) const;
    const ItemPositions& positions() const { return m_positions; }

    static FileListColumn columnAt(int section) { return FileListColumn(section); }
    static int sectionOf(FileListColumn column) { return int(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    static bool showsSame(const FileItem& a, const FileItem& b);

    QList<FileItem> m_items;
    ItemPositions m_positions;
};
