#include "Features/FileList/ViewModels/FileListSortOrder.h"

#include "Domain/Support/StandardNameOrder.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QMimeDatabase>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Below this many items the keys are made on the calling thread.
constexpr qsizetype parallelKeyThreshold = 4096;
constexpr qsizetype parallelKeyChunk = 2048;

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
        return collator.compare(a.name, b.name);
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
        return m_collator.compare(a.name, b.name) < 0;
    return m_descriptor.ascending ? result < 0 : result > 0;
}

QList<FileItem> FileListSortOrder::sorted(QList<FileItem> items) const
{
    const qsizetype count = items.size();
    const FileListColumn column = m_descriptor.column;
    const bool ascending = m_descriptor.ascending;

    // One key per item: collation keys compare as bytes, so no comparison collates a string.
    // Making the keys is most of the work; large listings make them on the pool, a collator per
    // piece (a collator is not thread-safe).
    struct Key {
        QCollatorSortKey name;
        std::optional<QCollatorSortKey> text;
        std::optional<qint64> number;
    };
    std::vector<std::optional<Key>> keys(static_cast<size_t>(count));
    const auto makeKeys = [&](const std::pair<qsizetype, qsizetype>& range) {
        const QCollator collator = makeStandardNameCollator();
        KindTexts kindTexts;
        for (qsizetype index = range.first; index < range.second; ++index) {
            const FileItem& item = items.at(index);
            Key key{collator.sortKey(item.name), std::nullopt, std::nullopt};
            if (column == FileListColumn::kind) {
                key.text = collator.sortKey(kindTexts.of(item));
            } else if (column == FileListColumn::tags) {
                key.text = collator.sortKey(tagText(item));
            } else if (column == FileListColumn::originalLocation) {
                key.text = collator.sortKey(originText(item));
            } else if (column == FileListColumn::size) {
                key.number = item.size;
            } else if (column != FileListColumn::name) {
                if (const std::optional<QDateTime>& date = item.date(column))
                    key.number = date->toMSecsSinceEpoch();
            }
            keys[size_t(index)].emplace(std::move(key));
        }
    };
    if (count < parallelKeyThreshold) {
        makeKeys({0, count});
    } else {
        std::vector<std::pair<qsizetype, qsizetype>> ranges;
        for (qsizetype start = 0; start < count; start += parallelKeyChunk)
            ranges.emplace_back(start, std::min(start + parallelKeyChunk, count));
        QtConcurrent::blockingMap(ranges, makeKeys);
    }

    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype left, qsizetype right) {
        const FileItem& a = items.at(left);
        const FileItem& b = items.at(right);
        if (listsAsFolder(a) != listsAsFolder(b))
            return listsAsFolder(a);
        const Key& keyA = *keys[size_t(left)];
        const Key& keyB = *keys[size_t(right)];
        int result = 0;
        if (column == FileListColumn::name)
            result = keyA.name.compare(keyB.name);
        else if (isTextColumn(column))
            result = keyA.text->compare(*keyB.text);
        else
            result = compareOptional(keyA.number, keyB.number);
        if (result == 0)
            return keyA.name.compare(keyB.name) < 0;
        return ascending ? result < 0 : result > 0;
    });

    // Items are moved out of a list no one else holds; a shared one is copied once, not twice.
    QList<FileItem> result;
    result.reserve(count);
    if (items.isDetached()) {
        FileItem* source = items.data();
        for (const qsizetype index : order)
            result.append(std::move(source[index]));
    } else {
        for (const qsizetype index : order)
            result.append(items.at(index));
    }
    return result;
}
