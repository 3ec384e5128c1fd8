// Feeds arbitrary bytes to the readers of what items carry in extended attributes: property
// lists (binary or XML: tags, the comment) and the freedesktop tags text. Whatever they read
// must write back and read the same, since tag edits rewrite the attribute from what was read.

#include "FuzzSupport.h"

#include "Domain/Models/FileItem.h"
#include "Infrastructure/Platform/PropertyList.h"
#include "Infrastructure/Tags/TagService.h"
#include "Infrastructure/Tags/XdgTagsAttribute.h"

#include <QDateTime>

using namespace FuzzSupport;

namespace {

// Equal as property-list values; NaN equals NaN, since it stays NaN through a round trip.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (x != x && y != y);
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = bytes(data, size);

    if (const std::optional<QVariant> value = PropertyList::decode(input)) {
        if (const std::optional<QByteArray> encoded = PropertyList::encodeBinary(*value)) {
            const std::optional<QVariant> again = PropertyList::decode(*encoded);
            require(again && sameValue(*again, *value), "a property list writes back the same");
        }
    }
    if (const std::optional<QString> text = PropertyList::decodeString(input)) {
        if (const std::optional<QByteArray> encoded = PropertyList::encodeBinary(QVariant(*text)))
            require(PropertyList::decodeString(*encoded) == text, "a comment writes back the same");
    }
    QStringList entries;
    if (const std::optional<QStringList> texts = PropertyList::decodeStringArray(input)) {
        entries = *texts;
        if (const std::optional<QByteArray> encoded = PropertyList::encodeBinary(entries))
            require(PropertyList::decodeStringArray(*encoded) == texts,
                    "a tag list writes back the same");
    }
    for (const QString& entry : std::as_const(entries)) {
        const FileItem::TagEntry tag = FileItem::parseTagEntry(entry);
        require(entry.startsWith(tag.first), "a tag's name is the start of its entry");
    }

    const QStringList names = XdgTagsAttribute::parse(input);
    for (const QString& name : names)
        require(!name.isEmpty() && name == name.trimmed() && !name.contains(u','),
                "a freedesktop tag name is trimmed, not empty, without a comma");
    require(XdgTagsAttribute::parse(XdgTagsAttribute::encode(names)) == names,
            "freedesktop tags write back the same");
    const QStringList merged = TagService::mergedEntries(entries, names);
    require(merged.mid(0, entries.size()) == entries, "stored entries come first, unchanged");
    return 0;
}
