#include "Features/FileList/ViewModels/FileListSortOrder.h"

#include "Domain/Support/StandardNameOrder.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QMimeDatabase>

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// Absent counts as greater than any value; two absent values are the same.
template <typename Value>
int compareOptional(const std::optional<Value>& a, const std::optional<Value>& b)
{
    if (!a || !b)
        return int(!a) - int(!b);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

const std::optional<QDateTime>& dateOf(const FileItem& item, FileListColumn column)
{
    switch (column) {
    case FileListColumn::created:
        return item.creationDate;
    case FileListColumn::lastUsed:
        return item.accessDate;
    case FileListColumn::dateAdded:
        return item.addedDate;
    default:
        return item.modificationDate;
    }
}

bool isTextColumn(FileListColumn column)
{
    return column == FileListColumn::kind || column == FileListColumn::tags;
}

QString tagText(const FileItem& item)
{
    return item.tagNames.isEmpty() ? QString() : item.tagNames.constFirst();
}

// The kind texts of one sort, looked up once per content type (and folder flag, which decides
// the text of a type without a description).
class KindTexts {
public:
    const QString& of(const FileItem& item)
    {
        const QString key = (item.isDirectory ? QLatin1Char('d') : QLatin1Char('f'))
                            + item.contentType.value_or(QString());
        auto found = m_texts.constFind(key);
        if (found == m_texts.constEnd())
            found = m_texts.insert(key, FileListSortOrder::kindText(item));
        return *found;
    }

private:
    QHash<QString, QString> m_texts;
};

} // namespace

FileListSortOrder::FileListSortOrder(FileListSortDescriptor descriptor)
    : m_descriptor(descriptor)
    , m_collator(makeStandardNameCollator())
{
}

QString FileListSortOrder::kindText(const FileItem& item)
{
    if (item.contentType) {
        static const QMimeDatabase database;
        const QString comment = database.mimeTypeForName(*item.contentType).comment();
        if (!comment.isEmpty())
            return comment;
    }
    return item.isDirectory ? QStringLiteral("Folder") : QStringLiteral("File");
}

int FileListSortOrder::compare(const FileItem& a, const FileItem& b, FileListColumn column,
                               const QCollator& collator)
{
    switch (column) {
    case FileListColumn::name:
        return collator.compare(a.name, b.name);
    case FileListColumn::size:
        return compareOptional(a.size, b.size);
    case FileListColumn::kind:
        return collator.compare(kindText(a), kindText(b));
    case FileListColumn::tags:
        return collator.compare(tagText(a), tagText(b));
    case FileListColumn::modified:
    case FileListColumn::created:
    case FileListColumn::lastUsed:
    case FileListColumn::dateAdded:
        return compareOptional(dateOf(a, column), dateOf(b, column));
    }
    return 0;
}

bool FileListSortOrder::precedes(const FileItem& a, const FileItem& b) const
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    const int result = compare(a, b, m_descriptor.column, m_collator);
    if (result == 0)
        return m_collator.compare(a.name, b.name) < 0;
    return m_descriptor.ascending ? result < 0 : result > 0;
}

QList<FileItem> FileListSortOrder::sorted(QList<FileItem> items) const
{
    const qsizetype count = items.size();
    const FileListColumn column = m_descriptor.column;
    const bool ascending = m_descriptor.ascending;

    // One key per item: collation keys compare as bytes, so no comparison collates a string.
    std::vector<QCollatorSortKey> nameKeys;
    nameKeys.reserve(size_t(count));
    std::vector<QCollatorSortKey> textKeys;
    std::vector<std::optional<qint64>> numbers;
    KindTexts kindTexts;
    if (isTextColumn(column))
        textKeys.reserve(size_t(count));
    else if (column != FileListColumn::name)
        numbers.reserve(size_t(count));
    for (const FileItem& item : std::as_const(items)) {
        nameKeys.push_back(m_collator.sortKey(item.name));
        if (column == FileListColumn::kind) {
            textKeys.push_back(m_collator.sortKey(kindTexts.of(item)));
        } else if (column == FileListColumn::tags) {
            textKeys.push_back(m_collator.sortKey(tagText(item)));
        } else if (column == FileListColumn::size) {
            numbers.push_back(item.size);
        } else if (column != FileListColumn::name) {
            const std::optional<QDateTime>& date = dateOf(item, column);
            numbers.push_back(date ? std::optional<qint64>(date->toMSecsSinceEpoch())
                                   : std::nullopt);
        }
    }

    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const FileItem& a = items.at(left);
        const FileItem& b = items.at(right);
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        int result = 0;
        if (column == FileListColumn::name)
            result = nameKeys[size_t(left)].compare(nameKeys[size_t(right)]);
        else if (isTextColumn(column))
            result = textKeys[size_t(left)].compare(textKeys[size_t(right)]);
        else
            result = compareOptional(numbers[size_t(left)], numbers[size_t(right)]);
        if (result == 0)
            return nameKeys[size_t(left)].compare(nameKeys[size_t(right)]) < 0;
        return ascending ? result < 0 : result > 0;
    });

    QList<FileItem> result;
    result.reserve(count);
    for (const qsizetype index : order)
        result.append(std::move(items[index]));
    return result;
}
