#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of the first "ETag" element of a copy or completion answer, quotes kept. Any thread.
struct S3FirstETagXMLParser {
    std::optional<QString> etag;

    static S3FirstETagXMLParser parse(const QByteArray& body);
};
