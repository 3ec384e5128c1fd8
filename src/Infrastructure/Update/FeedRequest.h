#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

// One GET of a small JSON document over HTTPS, with libcurl on the caller's thread: peer and
// host verification always on, HTTPS only (redirects included), "Accept: application/json", no
// cache, a total time-out and a cap on the body size. Blocks the calling thread: call it from a
// worker.
class FeedRequest {
public:
    struct Options {
        // Extra trust anchors in PEM form; empty uses the system's store.
        QString caFile;
        std::chrono::milliseconds timeout{15000};
        qint64 maxBodyBytes = 1024 * 1024;
    };

    struct Response {
        long statusCode = 0;
        QByteArray body;
    };

    using Transport = std::function<Response(const QUrl& url, const Options& options)>;

    // The response, whatever its status; throws UpdateCheckError::network on a transport
    // failure (no connection, bad certificate, time-out, body over the cap, not HTTPS).
    static Response get(const QUrl& url, const Options& options);

    // Replaces the network under every request (tests watch that none is made); an empty
    // transport brings back libcurl. Any thread.
    static void setTransport(Transport transport);

private:
    static Response fetch(const QUrl& url, const Options& options);
};
