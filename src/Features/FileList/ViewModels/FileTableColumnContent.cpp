#include "Features/FileList/ViewModels/FileTableColumnContent.h"

#include "Features/FileList/ViewModels/FileTableCellText.h"
#include "Features/FileList/ViewModels/FileTableColumns.h"

#include <QFontMetricsF>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr qsizetype measuredTexts = 24;
constexpr size_t columnCount = size_t(FileListColumn::dateDeleted) + 1;

// The longest texts offered so far by character count, the first of equally long ones first:
// the only ones measured. O(1) for a text shorter than all of them.
class LongestTexts {
public:
    void offer(const QString& text)
    {
        if (m_texts.size() == measuredTexts && text.size() <= m_texts.constLast().size())
            return;
        const auto at = std::upper_bound(
            m_texts.begin(), m_texts.end(), text.size(),
            [](qsizetype size, const QString& kept) { return size > kept.size(); });
        m_texts.insert(at, text);
        if (m_texts.size() > measuredTexts)
            m_texts.removeLast();
    }
    const QStringList& texts() const { return m_texts; }

private:
    QStringList m_texts;
};

double widestOf(const QStringList& texts, const QFont& font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// The columns whose cells show formatted texts; the name, kind and tag columns are read apart.
constexpr FileListColumn textColumns[] = {
    FileListColumn::size,       FileListColumn::originalLocation, FileListColumn::modified,
    FileListColumn::created,    FileListColumn::lastUsed,         FileListColumn::dateAdded,
    FileListColumn::dateDeleted};

bool isDateColumn(FileListColumn column)
{
    return column != FileListColumn::size && column != FileListColumn::originalLocation;
}

// What predicts a long listing's widest texts, read from every item without formatting any.
//   - a date's text is as wide as its digits and names: the widest rendering is the one with
//     two-digit days and hours, morning and evening, in each month (for the formats that name
//     it), in each year listed (read without the costly conversion to local time);
//   - a size's text grows with its digits: the largest size of each power of ten stands for them;
//   - an original folder's text is its path, its home part shortened: the longest paths.
struct Predictors {
    std::array<QSet<int>, columnCount> years;
    std::array<bool, columnCount> missing{};
    std::map<int, qint64> largestByDigits;
    std::vector<std::pair<qsizetype, qsizetype>> originalLengths; // length, index

    void read(const FileItem& item, qsizetype index)
    {
        for (FileListColumn column : textColumns) {
            if (!isDateColumn(column))
                continue;
            if (const std::optional<QDateTime>& value = item.date(column))
                years[size_t(column)].insert(value->date().year());
            else
                missing[size_t(column)] = true;
        }
        if (item.size) {
            const int digits = *item.size > 0 ? int(std::log10(double(*item.size))) : 0;
            qint64& largest = largestByDigits[digits];
            largest = std::max(largest, *item.size);
        } else {
            missing[size_t(FileListColumn::size)] = true;
        }
        if (const std::optional<QString>& original = item.trashOriginalPath())
            originalLengths.emplace_back(original->size(), index);
    }

    // The predicted widest texts of `column`, to be offered before any other.
    QStringList texts(FileListColumn column, const QList<FileItem>& items)
    {
        QStringList texts;
        if (column == FileListColumn::size) {
            for (const auto& [digits, largest] : largestByDigits)
                texts << FileTableCellText::byteCount(largest);
        } else if (column == FileListColumn::originalLocation) {
            const auto kept =
                originalLengths.begin()
                + std::min<qsizetype>(qsizetype(originalLengths.size()), measuredTexts);
            std::partial_sort(originalLengths.begin(), kept, originalLengths.end(),
                              [](const auto& a, const auto& b) { return a.first > b.first; });
            for (auto at = originalLengths.begin(); at != kept; ++at)
                texts << FileTableCellText::originalFolder(items.at(at->second));
            return texts;
        } else {
            QList<int> listed = years[size_t(column)].values();
            std::sort(listed.begin(), listed.end());
            for (int year : std::as_const(listed)) {
                for (int month = 1; month <= 12; ++month) {
                    for (int hour : {10, 22})
                        texts << FileTableCellText::date(
                            QDateTime(QDate(year, month, 28), QTime(hour, 58)));
                }
            }
        }
        if (missing[size_t(column)])
            texts << FileTableCellText::missing();
        return texts;
    }
};

} // namespace

FileTableColumnContent FileTableColumnContent::of(const QList<FileItem>& items, bool withFolders)
{
    FileTableColumnContent content;
    content.m_itemCount = items.size();
    const bool exact = items.size() <= exactlyFittedItems;
    LongestTexts names;
    QHash<FileListColumn, LongestTexts> texts;
    QSet<std::pair<bool, QString>> kinds;
    Predictors predictors;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const FileItem& item = items.at(index);
        // As the cell paints it; the delegate's gap between name and folder is two spaces.
        const QString shown = item.displayName();
        names.offer(withFolders ? shown + QStringLiteral("  ") + FileTableCellText::folder(item)
                                : shown);
        content.m_anyCloudOnly = content.m_anyCloudOnly || item.isCloudOnly();
        content.m_anyColouredTags =
            content.m_anyColouredTags || !item.coloredTagIndices().isEmpty();
        content.m_mostTags = std::max(content.m_mostTags, item.tagColorIndices().size());
        // A kind's description depends on the content type and, without one, the folder flag.
        const std::pair<bool, QString> kind{item.isDirectory, item.contentType.value_or(QString())};
        if (!kinds.contains(kind)) {
            kinds.insert(kind);
            content.m_kindExamples << item;
        }
        if (!exact) {
            predictors.read(item, index);
            continue;
        }
        for (FileListColumn column : textColumns)
            texts[column].offer(FileTableCellText::text(item, column));
    }
    if (!exact) {
        // Predicted first: equally long texts keep their order, and only the longest few count.
        const qsizetype step = std::max<qsizetype>(1, items.size() / exactlyFittedItems);
        for (FileListColumn column : textColumns) {
            LongestTexts& longest = texts[column];
            for (const QString& text : predictors.texts(column, items))
                longest.offer(text);
            for (qsizetype index = 0; index < items.size(); index += step)
                longest.offer(FileTableCellText::text(items.at(index), column));
        }
    }
    content.m_longestTexts.insert(FileListColumn::name, names.texts());
    for (auto at = texts.cbegin(); at != texts.cend(); ++at)
        content.m_longestTexts.insert(at.key(), at.value().texts());
    return content;
}

double FileTableColumnContent::maxContentWidth(FileListColumn column, const QFont& font) const
{
    if (column == FileListColumn::tags) {
        const qsizetype most = m_mostTags;
        if (most == 0)
            return 0;
        return (most > 4 ? 28.0 : 0.0) + double(std::min<qsizetype>(most, 4) - 1) * 7.2 + 12;
    }
    if (column == FileListColumn::kind) {
        LongestTexts kinds;
        for (const FileItem& item : m_kindExamples)
            kinds.offer(FileTableCellText::kind(item));
        return widestOf(kinds.texts(), font);
    }
    return widestOf(m_longestTexts.value(column), font);
}

double FileTableColumnContent::fittedWidth(FileListColumn column, const QFont& cellFont,
                                           const QFont& titleFont) const
{
    const double titleWidth =
        QFontMetricsF(titleFont).horizontalAdvance(FileTableColumns::title(column)) + 22;
    const double fitted = std::ceil(maxContentWidth(column, cellFont));
    return std::clamp(std::max(titleWidth, fitted) + 14,
                      FileTableColumns::spec(column).minimumWidth, 600.0);
}

double FileTableColumnContent::nameColumnWidth(const QFont& cellFont, double available) const
{
    const double cap = available >= 120 ? std::max(available - 20, 120.0) : 600.0;
    if (m_itemCount == 0)
        return 120;
    const double text = std::ceil(widestOf(m_longestTexts.value(FileListColumn::name), cellFont));
    const double width =
        std::max(text + (m_anyCloudOnly ? 46 : 26) + (m_anyColouredTags ? 36 : 0) + 16, 120.0);
    return std::min(width, cap);
}
