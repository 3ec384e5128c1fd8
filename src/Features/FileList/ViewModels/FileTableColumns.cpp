#include "Features/FileList/ViewModels/FileTableColumns.h"

#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileTableCellText.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr qsizetype measuredTexts = 24;
// Up to this many items every cell's text is measured; a longer listing is fitted from a bounded
// set of candidates instead, since formatting each of 100,000 dates stalls the window for seconds.
constexpr qsizetype exactlyFittedItems = 2000;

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

// Every few items of a long listing, evenly spread, so that no kind of text goes unseen.
QList<const FileItem*> spread(const QList<FileItem>& items)
{
    QList<const FileItem*> picked;
    const qsizetype step = std::max<qsizetype>(1, items.size() / exactlyFittedItems);
    for (qsizetype i = 0; i < items.size(); i += step)
        picked << &items.at(i);
    return picked;
}

// A date's text is as wide as its digits and names: the widest rendering is the one with
// two-digit days and hours, morning and evening, in each month (for the formats that name it), in
// each year listed (read without the costly conversion to local time).
QStringList widestDates(FileListColumn column, const QList<FileItem>& items)
{
    QSet<int> years;
    bool anyMissing = false;
    for (const FileItem& item : items) {
        if (const std::optional<QDateTime>& value = item.date(column))
            years.insert(value->date().year());
        else
            anyMissing = true;
    }
    QStringList texts;
    for (int year : std::as_const(years)) {
        for (int month = 1; month <= 12; ++month) {
            for (int hour : {10, 22})
                texts << FileTableCellText::date(QDateTime(QDate(year, month, 28), QTime(hour, 58)));
        }
    }
    if (anyMissing)
        texts << FileTableCellText::missing();
    return texts;
}

// A size's text grows with its digits: the largest size of each power of ten stands for them.
QStringList widestSizes(const QList<FileItem>& items)
{
    std::map<int, qint64> largestByDigits;
    bool anyMissing = false;
    for (const FileItem& item : items) {
        if (!item.size) {
            anyMissing = true;
            continue;
        }
        const int digits = *item.size > 0 ? int(std::log10(double(*item.size))) : 0;
        qint64& largest = largestByDigits[digits];
        largest = std::max(largest, *item.size);
    }
    QStringList texts;
    for (const auto& [digits, largest] : largestByDigits)
        texts << FileTableCellText::byteCount(largest);
    if (anyMissing)
        texts << FileTableCellText::missing();
    return texts;
}

// The original folders with the longest paths: the text is the path, its home part shortened.
QStringList longestOriginalFolders(const QList<FileItem>& items)
{
    QList<const FileItem*> longest;
    for (const FileItem& item : items) {
        if (item.trashOriginalPath())
            longest << &item;
    }
    const auto length = [](const FileItem* item) { return item->trashOriginalPath()->size(); };
    const qsizetype kept = std::min(longest.size(), measuredTexts);
    std::partial_sort(longest.begin(), longest.begin() + kept, longest.end(),
                      [&length](const FileItem* a, const FileItem* b) { return length(a) > length(b); });
    QStringList texts;
    for (qsizetype i = 0; i < kept; ++i)
        texts << FileTableCellText::originalFolder(*longest.at(i));
    return texts;
}

// The texts whose widest stands for a long listing's column: the predicted widest first, since
// only the longest few are measured and equally long texts keep their order.
QStringList candidateStrings(FileListColumn column, const QList<FileItem>& items)
{
    const QList<const FileItem*> sample = spread(items);
    QStringList texts;
    switch (column) {
    case FileListColumn::size:
        texts = widestSizes(items);
        break;
    case FileListColumn::originalLocation:
        texts = longestOriginalFolders(items);
        break;
    case FileListColumn::modified:
    case FileListColumn::created:
    case FileListColumn::lastUsed:
    case FileListColumn::dateAdded:
    case FileListColumn::dateDeleted:
        texts = widestDates(column, items);
        break;
    case FileListColumn::name:
    case FileListColumn::kind:
    case FileListColumn::tags:
        // A name is no formatted text; a kind's description is looked up once per type.
        return FileTableCellText::contentStrings(column, items);
    }
    for (const FileItem* item : sample)
        texts << FileTableCellText::text(*item, column);
    return texts;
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
    return widestOfLongest(items.size() <= exactlyFittedItems
                               ? FileTableCellText::contentStrings(column, items)
                               : candidateStrings(column, items),
                           font);
}

double fittedWidth(FileListColumn column, const QList<FileItem>& items, const QFont& cellFont,
                   const QFont& titleFont)
{
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(title(column)) + 22;
    const double content = std::ceil(maxContentWidth(column, items, cellFont));
    return std::clamp(std::max(titleWidth, content) + 14, spec(column).minimumWidth, 600.0);
}

double autoNameColumnWidth(const QList<FileItem>& items, const QFont& cellFont, double available,
                           bool withFolders)
{
    const double cap = available >= 120 ? std::max(available - 20, 120.0) : 600.0;
    if (items.isEmpty())
        return 120;
    QStringList names;
    names.reserve(items.size());
    bool cloudOnly = false, coloured = false;
    for (const FileItem& item : items) {
        // The delegate's gap between the two is two spaces.
        names.append(withFolders
                         ? item.name + QStringLiteral("  ") + FileTableCellText::folder(item)
                         : item.name);
        cloudOnly = cloudOnly || item.isCloudOnly();
        coloured = coloured || !item.coloredTagIndices().isEmpty();
    }
    const double text = std::ceil(widestOfLongest(names, cellFont));
    const double width = std::max(text + (cloudOnly ? 46 : 26) + (coloured ? 36 : 0) + 16, 120.0);
    return std::min(width, cap);
}

} // namespace FileTableColumns
