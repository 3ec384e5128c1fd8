#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One page of a ListObjectsV2 answer: objects and common prefixes in document order, and whether
// more pages follow. Keys and prefixes are kept exactly as sent, blanks included; an object without
// a key is dropped; a size or date that does not parse is absent. Any thread.
struct ListObjectsV2XMLParser {
    struct Object {
        QString key;
        std::optional<qint64> size;
        std::optional<QDateTime> lastModified;

        bool operator==(const Object&) const = default;
    };
    QList<Object> contents;
    QList<QString> commonPrefixes;
    // Only the exact text "true" counts.
    bool isTruncated = false;
    std::optional<QString> nextContinuationToken;

    static ListObjectsV2XMLParser parse(const QByteArray& body);
};
