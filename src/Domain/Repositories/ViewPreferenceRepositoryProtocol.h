#pragma once

#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Domain/Models/FileListViewMode.h"

#include <QObject>
#include <QUrl>

class FolderViewPreference;

// The per-folder view settings store. A folder's row is made on the first change of one of its
// settings and updated in place later; nothing reports failure. A QObject so that the file list
// model can hold it weakly. Main thread only.
class ViewPreferenceRepositoryProtocol : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The folder's row, or none. Folder URLs that name the same standardised path share a row.
    virtual FolderViewPreference* preference(const QUrl& folder) = 0;
    virtual void set(FileListViewMode mode, const QUrl& folder) = 0;
    virtual void set(double iconSize, const QUrl& folder) = 0;
    virtual void set(const FileListColumnSet& visibleColumns, const QUrl& folder) = 0;
    virtual void set(const FileListSortDescriptor& sortDescriptor, const QUrl& folder) = 0;
};
