#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first "UploadId" of a CreateMultipartUpload answer. Any thread.
struct InitiateMultipartUploadXMLParser {
    std::optional<QString> uploadId;

    static InitiateMultipartUploadXMLParser parse(const QByteArray& body);
};
