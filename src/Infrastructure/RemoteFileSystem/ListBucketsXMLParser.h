#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The buckets of a ListBuckets answer in document order; a bucket without a name is dropped.
// Any thread.
struct ListBucketsXMLParser {
    struct Bucket {
        QString name;
        std::optional<QDateTime> created;

        bool operator==(const Bucket&) const = default;
    };
    QList<Bucket> buckets;

    static ListBucketsXMLParser parse(const QByteArray& body);
};
