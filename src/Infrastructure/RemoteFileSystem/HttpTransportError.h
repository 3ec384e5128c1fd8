#pragma once

#include <QString>

#include <exception>

// A request that got no HTTP answer: what went wrong on the way, for the client to map into its
// own error type. Any thread.
class HttpTransportError : public std::exception {
public:
    enum class Kind {
        // No progress within the idle time-out.
        timedOut,
        // The host name did not resolve.
        cannotFindHost,
        // Nothing accepted the connection.
        cannotConnectToHost,
        // Cancelled by `CurlHttpSession::cancelAll()`.
        cancelled,
        // The answer body passed the request's `maxBodyBytes`.
        tooLarge,
        // Anything else: TLS, a reset connection, a protocol violation.
        other,
    };

    HttpTransportError(Kind kind, QString message)
        : m_kind(kind)
        , m_message(std::move(message))
        , m_what(m_message.toUtf8())
    {
    }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
};
