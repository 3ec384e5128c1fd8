/*
 * Presents one remote listing to a Qt view. setEntries swaps the stored list inside a model reset,
 * and the other overrides answer from that list, so a row number is a position in it. Names and
 * paths pass through FileNameBytes::displayed for show, while PathRole hands out the path
 * unchanged.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteEntryTableModel.h"

#include "Common/UI/SymbolIcon.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QLocale>

RemoteEntryTableModel::RemoteEntryTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RemoteEntryTableModel::setEntries(const QList<RemoteFileEntry>& entries)
{
    // A reset makes attached views drop their selection and current row, so an equal listing
    // returns before it and leaves them alone.
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

QString RemoteEntryTableModel::sizeText(const RemoteFileEntry& entry)
{
    // Tests whether a size is known, not its value: a file of 0 bytes still goes to DataSizeText.
    if (entry.isDirectory || !entry.size)
        return L10n::text("\u2014");
    return DataSizeText::format(*entry.size);
}

QString RemoteEntryTableModel::dateText(const RemoteFileEntry& entry)
{
    if (!entry.modifiedAt)
        return L10n::text("\u2014");
    return QLocale().toString(entry.modifiedAt->toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

int RemoteEntryTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int RemoteEntryTableModel::columnCount(const QModelIndex& parent) const
{
    // columnCount_ follows the three real columns in the enum, so its value is 3; a new column
    // belongs before it.
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RemoteEntryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const RemoteFileEntry& entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == name)
            return FileNameBytes::displayed(entry.name);
        if (index.column() == size)
            return sizeText(entry);
        // Reached by every column other than name and size, so an added column would show the date
        // until it gets its own branch.
        return dateText(entry);
    case Qt::DecorationRole:
        if (index.column() != name)
            return {};
        return SymbolIcon::icon(entry.isDirectory ? QStringLiteral("folder")
                                                  : QStringLiteral("doc"));
    case Qt::ToolTipRole:
        return index.column() == name ? QVariant(FileNameBytes::displayed(entry.path)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == size ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                      : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case PathRole:
        return entry.path;
    case IsDirectoryRole:
        return entry.isDirectory;
    default:
        return {};
    }
}

QVariant RemoteEntryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case name:
        return L10n::text("filelist.column.name");
    case size:
        return L10n::text("filelist.column.size");
    case modified:
        return L10n::text("filelist.column.modified");
    default:
        return {};
    }
}

Qt::ItemFlags RemoteEntryTableModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space outside the rows. Only it takes drops; rows can be
    // dragged but are not drop targets.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}
