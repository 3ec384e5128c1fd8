/*
 * Converts a folder entry to and from JSON and hashes it, with an absent bookmark kept distinct
 * from an empty one in both directions.
 */
#include "Domain/Models/RecentFolderEntry.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonNode.h"

RecentFolderEntry RecentFolderEntry::decode(const JsonNode& node)
{
    RecentFolderEntry entry;
    entry.path = node.member(u"path").toString();
    entry.bookmark = node.optionalData(u"bookmark");
    return entry;
}

QJsonObject RecentFolderEntry::encode() const
{
    QJsonObject object{{QStringLiteral("path"), path}};
    // Tests for presence, not content, so an empty bookmark is still written as a key.
    if (bookmark)
        object.insert(QStringLiteral("bookmark"), JsonCoding::base64Text(*bookmark));
    return object;
}

size_t qHash(const RecentFolderEntry& entry, size_t seed)
{
    // An absent bookmark and an empty one are different entries.
    return qHashMulti(seed, entry.path, entry.bookmark.has_value(),
                      entry.bookmark.value_or(QByteArray()));
}
