#include "Infrastructure/Platform/PropertyList.h"

#include <QDateTime>
#include <QTimeZone>

#include <plist/plist.h>

#include <cstdlib>
#include <memory>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 referenceDateOffset = 978307200;

struct NodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

bool startsWith(const QByteArray& bytes, const char* prefix)
{
    return bytes.startsWith(prefix);
}

// Rejects XML nested deeper than we convert before the parser, which recurses, sees it. Binary
// nesting is bounded by the object count, itself bounded by the input size.
bool xmlNestingWithinLimit(const QByteArray& bytes)
{
    int depth = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes.at(i) != '<')
            continue;
        const char next = bytes.at(i + 1);
        if (next == '/') {
            --depth;
            continue;
        }
        const QByteArray rest = bytes.mid(i + 1, 6);
        if (rest.startsWith("array") || rest.startsWith("dict")) {
            // "<array/>" and "<dict/>" open nothing.
            const qsizetype close = bytes.indexOf('>', i);
            if (close > 0 && bytes.at(close - 1) == '/')
                continue;
            if (++depth > PropertyList::maximumDepth)
                return false;
        }
    }
    return true;
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node || depth > PropertyList::maximumDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The binary format stores signed integers; two's complement brings negatives back.
        return QVariant(qint64(value));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(qint64(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        if (!text || length > uint64_t(PropertyList::maximumInputSize) * 4)
            return std::nullopt;
        return QVariant(QString::fromUtf8(text, qsizetype(length)));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* data = plist_get_data_ptr(node, &length);
        if (!data && length > 0)
            return std::nullopt;
        return QVariant(QByteArray(data, qsizetype(length)));
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // libplist gives the seconds truncated towards zero and the fraction's magnitude cut to
        // microseconds, which can fall just short (0.010 s reads as 9999 µs): rounding to the
        // millisecond keeps a date written back the same, and before the reference date the
        // fraction counts backwards. (Within the second before it, the sign is lost to libplist.)
        const qint64 fraction = (qint64(microseconds) + 500) / 1000;
        const qint64 msecs =
            (referenceDateOffset + seconds) * 1000 + (seconds < 0 ? -fraction : fraction);
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(qsizetype(count));
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<QVariant> item = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        std::optional<QVariant> result;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!key || !value) {
                std::free(key);
                result = QVariant(map);
                break;
            }
            const QString name = QString::fromUtf8(key);
            std::free(key);
            std::optional<QVariant> item = toVariant(value, depth + 1);
            if (!item)
                break;
            map.insert(name, std::move(*item));
        }
        std::free(iterator);
        return result;
    }
    default:
        return std::nullopt;
    }
}

// A big-endian unsigned number of `size` bytes at `at`, or nothing past the end.
std::optional<quint64> bigEndian(const QByteArray& bytes, qsizetype at, int size)
{
    // Compared without adding to `at`: a trailer can name an offset at the end of the range.
    if (at < 0 || size < 1 || size > 8 || at > bytes.size() - size)
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Whether a binary list holds a text object with a NUL character. libplist aborts the process
// when it hands out such a dictionary key, so the list is refused before libplist reads it.
bool binaryTextHoldsNul(const QByteArray& bytes)
{
    const qsizetype trailer = bytes.size() - 32;
    if (trailer < 8)
        return false;
    const int offsetSize = quint8(bytes[trailer + 6]);
    const auto count = bigEndian(bytes, trailer + 8, 8);
    const auto table = bigEndian(bytes, trailer + 24, 8);
    if (!count || !table || *count > quint64(bytes.size()))
        return false;
    for (quint64 i = 0; i < *count; ++i) {
        const auto offset = bigEndian(bytes, qsizetype(*table + i * offsetSize), offsetSize);
        if (!offset || *offset >= quint64(trailer))
            continue;
        qsizetype at = qsizetype(*offset);
        const quint8 marker = quint8(bytes[at++]);
        const int type = marker >> 4;
        if (type != 0x5 && type != 0x6)
            continue;
        quint64 length = marker & 0xF;
        if (length == 0xF) {
            if (at >= bytes.size() || (quint8(bytes[at]) >> 4) != 0x1)
                continue;
            const int size = 1 << (quint8(bytes[at]) & 0xF);
            const auto counted = bigEndian(bytes, at + 1, size);
            if (!counted)
                continue;
            length = *counted;
            at += 1 + size;
        }
        const quint64 unit = type == 0x6 ? 2 : 1;
        if (length > quint64(bytes.size()) || at + qsizetype(length * unit) > bytes.size())
            continue;
        for (quint64 c = 0; c < length; ++c) {
            const qsizetype first = at + qsizetype(c * unit);
            if (bytes[first] == 0 && (unit == 1 || bytes[first + 1] == 0))
                return true;
        }
    }
    return false;
}

Node parse(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > PropertyList::maximumInputSize)
        return nullptr;
    const bool binary = startsWith(bytes, "bplist00");
    if (!binary && !xmlNestingWithinLimit(bytes))
        return nullptr;
    if (binary && binaryTextHoldsNul(bytes))
        return nullptr;
    plist_t root = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    return Node(root);
}

bool hasNul(const QString& text)
{
    return text.contains(QChar(u'\0'));
}

Node toNode(const QVariant& value, int depth)
{
    if (depth > PropertyList::maximumDepth)
        return nullptr;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Node(plist_new_uint(uint64_t(value.toLongLong())));
    case QMetaType::Double:
    case QMetaType::Float:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString: {
        const QString text = value.toString();
        if (hasNul(text))
            return nullptr;
        return Node(plist_new_string(text.toUtf8().constData()));
    }
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return Node(plist_new_data(data.constData(), uint64_t(data.size())));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return nullptr;
        const qint64 msecs = date.toMSecsSinceEpoch() - referenceDateOffset * 1000;
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        if (seconds < INT32_MIN || seconds > INT32_MAX)
            return nullptr;
        return Node(plist_new_date(int32_t(seconds), int32_t((msecs - seconds * 1000) * 1000)));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Node array(plist_new_array());
        for (const QVariant& item : value.toList()) {
            Node child = toNode(item, depth + 1);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        Node dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            Node child = toNode(it.value(), depth + 1);
            if (!child || hasNul(it.key()))
                return nullptr;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child.release());
        }
        return dict;
    }
    default:
        return nullptr;
    }
}

} // namespace

std::optional<QVariant> PropertyList::decode(const QByteArray& bytes)
{
    const Node root = parse(bytes);
    if (!root)
        return std::nullopt;
    return toVariant(root.get(), 0);
}

std::optional<QStringList> PropertyList::decodeStringArray(const QByteArray& bytes)
{
    const Node root = parse(bytes);
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY)
        return std::nullopt;
    QStringList texts;
    const uint32_t count = plist_array_get_size(root.get());
    texts.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(root.get(), i);
        if (!item || plist_get_node_type(item) != PLIST_STRING)
            return std::nullopt;
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(item, &length);
        if (!text)
            return std::nullopt;
        texts.append(QString::fromUtf8(text, qsizetype(length)));
    }
    return texts;
}

std::optional<QString> PropertyList::decodeString(const QByteArray& bytes)
{
    const Node root = parse(bytes);
    if (!root || plist_get_node_type(root.get()) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(root.get(), &length);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text, qsizetype(length));
}

std::optional<QByteArray> PropertyList::encodeBinary(const QVariant& value)
{
    const Node root = toNode(value, 0);
    if (!root)
        return std::nullopt;
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &bytes, &length);
    if (!bytes)
        return std::nullopt;
    QByteArray result(bytes, qsizetype(length));
    plist_to_bin_free(bytes);
    return result;
}

std::optional<QByteArray> PropertyList::encodeBinary(const QStringList& texts)
{
    return encodeBinary(QVariant(texts));
}
