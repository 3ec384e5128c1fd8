#include "Features/FileList/ViewModels/FileTableColumns.h"

#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype measuredTexts = 24;

double widestOfLongest(QStringList texts, const QFont& font)
{
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (qsizetype i = 0; i < std::min(texts.size(), measuredTexts); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(texts.at(i)));
    return widest;
}

} // namespace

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
    if (column == FileListColumn::tags) {
        qsizetype most = 0;
        for (const FileItem& item : items)
            most = std::max(most, item.tagColorIndices().size());
        if (most == 0)
            return 0;
        return (most > 4 ? 28.0 : 0.0) + double(std::min<qsizetype>(most, 4) - 1) * 7.2 + 12;
    }
    return widestOfLongest(FileTableCellText::contentStrings(column, items), font);
}

double fittedWidth(FileListColumn column, const QList<FileItem>& items, const QFont& cellFont,
                   const QFont& titleFont)
{
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title(column)) + 22;
    const double content = std::ceil(maxContentWidth(column, items, cellFont));
    return std::clamp(std::max(titleWidth, content) + 14, spec(column).minimumWidth, 600.0);
}

double autoNameColumnWidth(const QList<FileItem>& items, const QFont& cellFont, double available)
{
    const double cap = available >= 120 ? std::max(available - 20, 120.0) : 600.0;
    if (items.isEmpty())
        return 120;
    QStringList names;
    names.reserve(items.size());
    bool cloudOnly = false, coloured = false;
    for (const FileItem& item : items) {
        names.append(item.name);
        cloudOnly = cloudOnly || item.isCloudOnly();
        coloured = coloured || !item.coloredTagIndices().isEmpty();
    }
    const double text = std::ceil(widestOfLongest(names, cellFont));
    const double width = std::max(text + (cloudOnly ? 46 : 26) + (coloured ? 36 : 0) + 16, 120.0);
    return std::min(width, cap);
}

} // namespace FileTableColumns
