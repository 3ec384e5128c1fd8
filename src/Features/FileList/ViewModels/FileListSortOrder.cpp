#include "Features/FileList/ViewModels/FileListSortOrder.h"

#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/Platform/ComputePool.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QMimeDatabase>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Below this many items the whole sort runs on the calling thread; above, in runs of at least
// this many items.
constexpr qsizetype parallelThreshold = 4096;
constexpr qsizetype parallelRunLength = 2048;

// Absent counts as greater than any value; two absent values are the same.
template <typename Value>
int compareOptional(const std::optional<Value>& a, const std::optional<Value>& b)
{
    if (!a || !b)
        return int(!a) - int(!b);
    return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

bool isTextColumn(FileListColumn column)
{
    return column == FileListColumn::kind || column == FileListColumn::tags
           || column == FileListColumn::originalLocation;
}

QString originText(const FileItem& item)
{
    return item.trashOriginalPath().value_or(QString());
}

QString tagText(const FileItem& item)
{
    return item.tagNames().isEmpty() ? QString() : item.tagNames().constFirst();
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

bool FileListSortOrder::listsAsFolder(const FileItem& item)
{
    return item.isDirectory || (item.isAlias && item.aliasTargetIsDirectory().value_or(false));
}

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
        return collator.compare(a.sortName(), b.sortName());
    case FileListColumn::size:
        return compareOptional(a.size, b.size);
    case FileListColumn::kind:
        return collator.compare(kindText(a), kindText(b));
    case FileListColumn::tags:
        return collator.compare(tagText(a), tagText(b));
    case FileListColumn::originalLocation:
        return collator.compare(originText(a), originText(b));
    case FileListColumn::modified:
    case FileListColumn::created:
    case FileListColumn::lastUsed:
    case FileListColumn::dateAdded:
    case FileListColumn::dateDeleted:
        return compareOptional(a.date(column), b.date(column));
    }
    return 0;
}

bool FileListSortOrder::precedes(const FileItem& a, const FileItem& b) const
{
    if (listsAsFolder(a) != listsAsFolder(b))
        return listsAsFolder(a);
    const int result = compare(a, b, m_descriptor.column, m_collator);
    if (result == 0)
        return m_collator.compare(a.sortName(), b.sortName()) < 0;
    return m_descriptor.ascending ? result < 0 : result > 0;
}

QList<FileItem> FileListSortOrder::sorted(QList<FileItem> items) const
{
    const qsizetype count = items.size();
    const FileListColumn column = m_descriptor.column;
    const bool ascending = m_descriptor.ascending;

    // One record per item with its keys inside: collation keys compare as bytes, so no
    // comparison collates a string. The position decides last, so the order is total and items
    // the order cannot tell apart keep theirs.
    struct Record {
        QCollatorSortKey name;
        std::optional<QCollatorSortKey> text;
        std::optional<qint64> number;
        bool folder = false;
    };
    std::vector<std::optional<Record>> records(static_cast<size_t>(count));
    const auto precedes = [&records, column, ascending](quint32 left, quint32 right) {
        const Record& a = *records[left];
        const Record& b = *records[right];
        if (a.folder != b.folder)
            return a.folder;
        int result = 0;
        if (column == FileListColumn::name)
            result = a.name.compare(b.name);
        else if (isTextColumn(column))
            result = a.text->compare(*b.text);
        else
            result = compareOptional(a.number, b.number);
        if (result != 0)
            return ascending ? result < 0 : result > 0;
        if (column != FileListColumn::name) {
            if (const int byName = a.name.compare(b.name))
                return byName < 0;
        }
        return left < right;
    };
    // Making the keys is most of the work: a large listing is cut into runs, each made and
    // sorted by one task with its own collator (a collator is not thread-safe); the sorted runs'
    // positions are then merged pairwise, side by side.
    std::vector<quint32> order(static_cast<size_t>(count));
    const auto sortRun = [&](qsizetype first, qsizetype last) {
        const QCollator collator = makeStandardNameCollator();
        KindTexts kindTexts;
        for (qsizetype index = first; index < last; ++index) {
            const FileItem& item = items.at(index);
            Record& record = records[size_t(index)].emplace(Record{
                collator.sortKey(item.sortName()), std::nullopt, std::nullopt, listsAsFolder(item)});
            if (column == FileListColumn::kind) {
                record.text = collator.sortKey(kindTexts.of(item));
            } else if (column == FileListColumn::tags) {
                record.text = collator.sortKey(tagText(item));
            } else if (column == FileListColumn::originalLocation) {
                record.text = collator.sortKey(originText(item));
            } else if (column == FileListColumn::size) {
                record.number = item.size;
            } else if (column != FileListColumn::name) {
                if (const std::optional<QDateTime>& date = item.date(column))
                    record.number = date->toMSecsSinceEpoch();
            }
        }
        const auto begin = order.begin() + first;
        const auto end = order.begin() + last;
        std::iota(begin, end, quint32(first));
        std::sort(begin, end, precedes);
    };
    if (count < parallelThreshold) {
        sortRun(0, count);
    } else {
        const qsizetype length =
            std::max(parallelRunLength,
                     count / (qsizetype(ComputePool::instance()->maxThreadCount()) * 4) + 1);
        std::vector<qsizetype> starts;
        for (qsizetype start = 0; start < count; start += length)
            starts.push_back(start);
        QtConcurrent::blockingMap(ComputePool::instance(), starts, [&](qsizetype start) {
            sortRun(start, std::min(start + length, count));
        });
        // Runs of `width` positions merge into runs of twice as many, from one buffer into the
        // other.
        std::vector<quint32> merged(order.size());
        for (qsizetype width = length; width < count; width *= 2) {
            std::vector<qsizetype> pairs;
            for (qsizetype start = 0; start < count; start += 2 * width)
                pairs.push_back(start);
            QtConcurrent::blockingMap(ComputePool::instance(), pairs, [&](qsizetype start) {
                const auto from = order.begin();
                const qsizetype middle = std::min(start + width, count);
                const qsizetype end = std::min(start + 2 * width, count);
                std::merge(from + start, from + middle, from + middle, from + end,
                           merged.begin() + start, precedes);
            });
            order.swap(merged);
        }
    }

    // Items are moved out of a list no one else holds; a shared one is copied once, not twice.
    QList<FileItem> result;
    result.reserve(count);
    records = {};
    if (items.isDetached()) {
        FileItem* source = items.data();
        for (const quint32 index : order)
            result.append(std::move(source[index]));
    } else {
        for (const quint32 index : order)
            result.append(items.at(index));
    }
    return result;
}
