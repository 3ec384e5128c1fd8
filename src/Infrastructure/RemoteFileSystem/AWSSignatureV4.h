#pragma once

#include "Infrastructure/RemoteFileSystem/HttpRequest.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Signs S3 requests with AWS Signature Version 4 ("AWS4-HMAC-SHA256") just before they are sent.
// An immutable value kept by its client; `sign` changes only the request it is given, keeps no
// state and never fails, so any thread may sign. Signed headers are host, x-amz-content-sha256,
// x-amz-date, every other "x-amz-" header, range, content-type and content-md5.
struct AWSSignatureV4 {
    QString accessKeyID;
    QString secretAccessKey;
    QString region;
    QString service;

    // Sets "Host", "x-amz-date", "x-amz-content-sha256" (`payloadHash` unchanged) and
    // "Authorization", replacing earlier values. A request without a host is left unchanged.
    void sign(HttpRequest& request, const QString& payloadHash, const QDateTime& date) const;

    // The path exactly as encoded, "/" when empty: nothing is re-encoded and no dot segment is
    // removed, so the caller must send what it built.
    static QByteArray canonicalURI(const HttpRequest& request);
    // Pairs sorted by name, then value, each as name "=" value; pieces are used as encoded.
    static QByteArray canonicalQueryString(const QByteArray& encodedQuery);
    // Blanks and tabs trimmed at both ends; inner runs of spaces reduced to one.
    static QByteArray trimHeaderValue(const QByteArray& value);

    static QString hmacHex(const QByteArray& key, const QByteArray& data);
    static QString sha256Hex(const QByteArray& data);

    bool operator==(const AWSSignatureV4&) const = default;

private:
    static QByteArray hmac(const QByteArray& key, const QByteArray& data);
};
