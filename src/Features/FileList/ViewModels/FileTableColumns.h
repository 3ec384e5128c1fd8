#pragma once

#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileListColumn.h"

#include <QFont>
#include <QList>
#include <QString>

// The file table's columns: titles, width limits, and how a column is fitted to its content.
namespace FileTableColumns {

struct Spec {
    const char* titleKey;
    double minimumWidth;
    double initialWidth;
};

const Spec& spec(FileListColumn column);

// What a folder's table shows and in which order, from the folder's visible columns and the
// panel's stored order: the Trash shows its own two columns as well, after the name unless the
// stored order places them; every other folder leaves them out.
struct Layout {
    FileListColumnSet visible;
    QList<FileListColumn> order;
};
Layout layoutFor(FileListColumnSet visible, QList<FileListColumn> order, bool showsTrash);
QString title(FileListColumn column);

// The font of the cell texts: the family when it names one, else the system font; `size` points.
QFont cellFont(const QString& family, double size);

// For a listing at hand, gathered and measured at once (FileTableColumnContent), O(n): the widest
// candidate text of a column, and the name column fitted within the space available (with
// `withFolders`, search results, each name measured with the folder drawn after it).
double maxContentWidth(FileListColumn column, const QList<FileItem>& items, const QFont& font);
double autoNameColumnWidth(const QList<FileItem>& items, const QFont& cellFont, double available,
                           bool withFolders = false);

} // namespace FileTableColumns
