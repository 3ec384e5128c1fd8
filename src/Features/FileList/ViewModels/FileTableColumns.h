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

// The widest of the 24 longest texts (by character count) of a column; the tags column by its
// dot count.
double maxContentWidth(FileListColumn column, const QList<FileItem>& items, const QFont& font);

// A column other than the name fitted to its title and content: at least its minimum, at most
// 600 points.
double fittedWidth(FileListColumn column, const QList<FileItem>& items, const QFont& cellFont,
                   const QFont& titleFont);

// The name column fitted to the names, the icon, a cloud badge and tag dots, within the space
// available (120 to available - 20, or up to 600 before the first layout). With `withFolders`
// (search results) each name is measured with the folder drawn after it.
double autoNameColumnWidth(const QList<FileItem>& items, const QFont& cellFont, double available,
                           bool withFolders = false);

} // namespace FileTableColumns
