#pragma once

#include <QByteArray>

#include <optional>

// The status and body of an answer; a streamed download leaves `body` to its error answers only.
struct HttpResponse {
    int status = 0;
    QByteArray body;
    // The announced Content-Length, absent when the server sent none.
    std::optional<qint64> contentLength;

    bool isSuccess() const { return status >= 200 && status <= 299; }
};
