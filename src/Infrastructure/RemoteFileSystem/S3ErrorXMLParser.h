#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first "Code" and "Message" of an S3 error document; absent when not found, also when the
// body is not XML. Any thread.
struct S3ErrorXMLParser {
    std::optional<QString> code;
    std::optional<QString> message;

    static S3ErrorXMLParser parse(const QByteArray& body);
};
