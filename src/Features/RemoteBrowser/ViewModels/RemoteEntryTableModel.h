#pragma once

#include "Domain/Models/RemoteFileEntry.h"

#include <QAbstractTableModel>
#include <QList>

// The three columns of the remote table (name, size, modified) over a listing, in the listing's
// order: the table never sorts. Main thread only.
class RemoteEntryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, size, modified, columnCount_ };
    static constexpr int PathRole = Qt::UserRole + 1;
    static constexpr int IsDirectoryRole = Qt::UserRole + 2;

    explicit RemoteEntryTableModel(QObject* parent = nullptr);

    void setEntries(const QList<RemoteFileEntry>& entries);
    const QList<RemoteFileEntry>& entries() const { return m_entries; }

    // "—" without a size or for a folder; else the byte count in the file style.
    static QString sizeText(const RemoteFileEntry& entry);
    // "—" without a date; else year, short month, day, hour and minute.
    static QString dateText(const RemoteFileEntry& entry);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<RemoteFileEntry> m_entries;
};
