#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QThread>

#include <functional>

// A scripted HTTPS peer on loopback for answers a real S3 server will not give (part copies,
// error documents inside 2xx answers, missing lengths, silence). Serves on its own thread with
// the loopback certificate, so tests may block on a client's future meanwhile.
class FakeHttpsServer : public QThread {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray query;
        // Names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Sends the body without a length and ends it by closing the connection.
        bool omitContentLength = false;
        // Never answers.
        bool silent = false;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit FakeHttpsServer(Handler handler);
    ~FakeHttpsServer() override;

    int port() const { return m_port; }
    QString endpoint() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QList<Request> requests() const;

protected:
    void run() override;

private:
    friend class FakeHttpsConnection;
    Response answer(const Request& request);

    Handler m_handler;
    mutable QMutex m_mutex;
    QList<Request> m_requests;
    QSemaphore m_listening;
    int m_port = 0;
};
