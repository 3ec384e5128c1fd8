#include "Features/FileList/ViewModels/FileTableColumns.h"

#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableColumnContent.h"

#include <QFontDatabase>

namespace FileTableColumns {

const Spec& spec(FileListColumn column)
{
    static const Spec specs[] = {
        {"filelist.column.name", 120, 240},      {"filelist.column.size", 60, 90},
        {"filelist.column.kind", 80, 140},       {"filelist.column.tags", 40, 80},
        {"filelist.column.modified", 100, 160},  {"filelist.column.created", 100, 160},
        {"filelist.column.last_used", 100, 160}, {"filelist.column.date_added", 100, 160},
        {"filelist.column.original_location", 100, 220},
        {"filelist.column.date_deleted", 100, 160},
    };
    return specs[int(column)];
}

Layout layoutFor(FileListColumnSet visible, QList<FileListColumn> order, bool showsTrash)
{
    for (FileListColumn column : FileListColumns::trashColumns()) {
        if (!showsTrash) {
            visible.remove(column);
            continue;
        }
        visible.insert(column);
    }
    if (showsTrash) {
        qsizetype after = order.indexOf(FileListColumn::name) + 1;
        for (FileListColumn column : FileListColumns::trashColumns()) {
            if (!order.contains(column))
                order.insert(after++, column);
        }
    }
    return {visible, order};
}

QString title(FileListColumn column)
{
    return L10n::text(spec(column).titleKey);
}

QFont cellFont(const QString& family, double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!family.isEmpty() && QFontDatabase::families().contains(family))
        font.setFamily(family);
    font.setPointSizeF(size);
    font.setWeight(QFont::Normal);
    return font;
}

double maxContentWidth(FileListColumn column, const QList<FileItem>& items, const QFont& font)
{
    return FileTableColumnContent::of(items).maxContentWidth(column, font);
}

double autoNameColumnWidth(const QList<FileItem>& items, const QFont& cellFont, double available,
                           bool withFolders)
{
    return FileTableColumnContent::of(items, withFolders).nameColumnWidth(cellFont, available);
}

} // namespace FileTableColumns
