#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One HTTP request as it goes on the wire: the path and query are kept exactly as built (already
// percent-encoded), because a signature covers those bytes and any re-encoding would break it.
// Header names keep their spelling; lookups ignore case. A plain value; any thread.
struct HttpRequest {
    QString method = QStringLiteral("GET");
    QString scheme = QStringLiteral("https");
    QString host;
    std::optional<int> port;
    // Percent-encoded path, starting with "/" (empty means "/").
    QByteArray encodedPath;
    // Percent-encoded query without the "?"; empty when there is none.
    QByteArray encodedQuery;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Seconds without any progress after which the request fails as timed out.
    int idleTimeoutSeconds = 60;
    // Longest answer body `CurlHttpSession::send` collects in memory; a longer answer fails the
    // request with HttpTransportError::Kind::tooLarge. None: no bound.
    std::optional<qint64> maxBodyBytes;

    // Sets `name` to `value`, replacing every earlier field of that name.
    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;

    // "https://host[:port]/path[?query]", the bytes sent.
    QByteArray url() const;

    bool operator==(const HttpRequest&) const = default;
};
