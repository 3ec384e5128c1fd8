#pragma once

#include "Infrastructure/RemoteFileSystem/HttpRequest.h"
#include "Infrastructure/RemoteFileSystem/HttpResponse.h"

#include <QIODevice>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

using CurlHandle = void;

// HTTPS requests through libcurl with one reused connection cache. Peer and host name are always
// verified (against the system's roots, or the injected CA bundle); only https is spoken; the path
// goes out exactly as given, without re-encoding or dot-segment removal; a request fails when it
// makes no progress for its idle time-out. Requests block the calling thread, so a client's
// worker owns the session; only `cancelAll()` may be called from any other thread.
class CurlHttpSession {
public:
    // Running byte count and the announced total (absent when unknown or 0).
    using Progress = std::function<void(qint64 transferred, std::optional<qint64> total)>;

    explicit CurlHttpSession(std::optional<QString> caBundlePath = std::nullopt);
    ~CurlHttpSession();
    CurlHttpSession(const CurlHttpSession&) = delete;
    CurlHttpSession& operator=(const CurlHttpSession&) = delete;

    // Sends the request with `body` (none when absent) and collects the answer in memory.
    // Throws HttpTransportError when no HTTP answer came.
    HttpResponse send(const HttpRequest& request, const std::optional<QByteArray>& body = {});

    // Streams a successful answer's body into `target` (error answers land in the response's
    // body). Throws HttpTransportError, or RemoteFileSystemError::other when `target` refuses
    // bytes.
    HttpResponse download(const HttpRequest& request, QIODevice& target, const Progress& progress);

    // Streams `size` bytes of `source` as the request body.
    HttpResponse upload(const HttpRequest& request, QIODevice& source, qint64 size,
                        const Progress& progress);

    // Ends every running request with HttpTransportError::cancelled and forgets open
    // connections. Any thread; later requests run normally.
    void cancelAll();

private:
    struct Transfer;
    HttpResponse perform(const HttpRequest& request, Transfer& transfer);

    std::optional<QString> m_caBundlePath;
    CurlHandle* m_handle = nullptr;
    std::atomic<quint64> m_generation{0};
    quint64 m_handleGeneration = 0;
};
