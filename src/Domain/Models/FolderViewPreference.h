#pragma once

#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/PersistentModel.h"

#include <QDateTime>
#include <QString>

// How one local folder is shown: view mode, icon size, visible columns and sort order. Keyed by
// the path of the folder's standardised file URL, unique in the store; rows are made on the first
// change of a folder's settings and never deleted. Main thread only.
class FolderViewPreference : public PersistentModel {
    Q_OBJECT
    Q_PROPERTY(QString folderPath READ folderPath WRITE setFolderPath NOTIFY folderPathChanged)
    Q_PROPERTY(QString viewModeRaw READ viewModeRaw WRITE setViewModeRaw NOTIFY viewModeRawChanged)
    Q_PROPERTY(double iconSize READ iconSize WRITE setIconSize NOTIFY iconSizeChanged)
    Q_PROPERTY(QString visibleColumnsRaw READ visibleColumnsRaw WRITE setVisibleColumnsRaw NOTIFY
                   visibleColumnsRawChanged)
    Q_PROPERTY(
        QString sortColumnRaw READ sortColumnRaw WRITE setSortColumnRaw NOTIFY sortColumnRawChanged)
    Q_PROPERTY(
        bool sortAscending READ sortAscending WRITE setSortAscending NOTIFY sortAscendingChanged)
    Q_PROPERTY(QDateTime updatedAt READ updatedAt WRITE setUpdatedAt NOTIFY updatedAtChanged)

public:
    // The store's defaults: empty path, "list", 64, default columns, sort by name ascending, now.
    Q_INVOKABLE explicit FolderViewPreference(QObject* parent = nullptr);
    FolderViewPreference(const QString& folderPath, FileListViewMode mode, double iconSize);

    QString folderPath() const { return m_folderPath; }
    QString viewModeRaw() const { return m_viewModeRaw; }
    double iconSize() const { return m_iconSize; }
    QString visibleColumnsRaw() const { return m_visibleColumnsRaw; }
    QString sortColumnRaw() const { return m_sortColumnRaw; }
    bool sortAscending() const { return m_sortAscending; }
    QDateTime updatedAt() const { return m_updatedAt; }

    void setFolderPath(const QString& value);
    void setViewModeRaw(const QString& value);
    void setIconSize(double value);
    void setVisibleColumnsRaw(const QString& value);
    void setSortColumnRaw(const QString& value);
    void setSortAscending(bool value);
    void setUpdatedAt(const QDateTime& value);

    // The stored mode; `list` for a name that matches no mode.
    FileListViewMode viewMode() const { return fileListViewModeFromRawOrList(m_viewModeRaw); }

    // The visible columns; always contains `name`, and an empty stored list means the default set.
    FileListColumnSet visibleColumns() const { return decodeVisibleColumns(m_visibleColumnsRaw); }
    // Stores `columns` without `name`, in declaration order. Leaves `updatedAt` alone.
    void setVisibleColumns(const FileListColumnSet& columns);

    // The stored sort; a column name that matches no column sorts by `name`.
    FileListSortDescriptor sortDescriptor() const;

    // The text form of the visible columns: raw names other than `name`, declaration order, ",".
    static QString encodeVisibleColumns(const FileListColumnSet& columns);
    static FileListColumnSet decodeVisibleColumns(const QString& raw);

signals:
    void folderPathChanged();
    void viewModeRawChanged();
    void iconSizeChanged();
    void visibleColumnsRawChanged();
    void sortColumnRawChanged();
    void sortAscendingChanged();
    void updatedAtChanged();

private:
    QString m_folderPath;
    QString m_viewModeRaw = QStringLiteral("list");
    double m_iconSize = 64;
    QString m_visibleColumnsRaw;
    QString m_sortColumnRaw = QStringLiteral("name");
    bool m_sortAscending = true;
    QDateTime m_updatedAt = QDateTime::currentDateTimeUtc();
};
