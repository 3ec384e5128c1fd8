#include "FakeHttpsServer.h"

#include "LoopbackCertificate.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>

namespace {

QByteArray reasonPhrase(int status)
{
    return status < 300 ? "OK" : "Error";
}

} // namespace

// One accepted TLS connection: reads requests one after another and writes the scripted answers.
class FakeHttpsConnection : public QObject {
public:
    FakeHttpsConnection(FakeHttpsServer& server, qintptr descriptor, QObject* parent)
        : QObject(parent)
        , m_server(server)
    {
        const LoopbackCertificate& certificate = LoopbackCertificate::shared();
        QFile certFile(certificate.certificatePath);
        QFile keyFile(certificate.keyPath);
        certFile.open(QIODevice::ReadOnly);
        keyFile.open(QIODevice::ReadOnly);
        m_socket.setLocalCertificate(QSslCertificate(certFile.readAll()));
        m_socket.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec));
        m_socket.setSocketDescriptor(descriptor);
        QObject::connect(&m_socket, &QSslSocket::readyRead, this, [this] { readRequests(); });
        QObject::connect(&m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
        m_socket.startServerEncryption();
    }

private:
    void readRequests()
    {
        m_buffer += m_socket.readAll();
        while (true) {
            const qsizetype headerEnd = m_buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = m_buffer.left(headerEnd).split('\n');
            FakeHttpsServer::Request request;
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            request.method = requestLine.value(0);
            const QByteArray target = requestLine.value(1);
            const qsizetype question = target.indexOf('?');
            request.path = question < 0 ? target : target.left(question);
            request.query = question < 0 ? QByteArray() : target.mid(question + 1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (m_buffer.size() < headerEnd + 4 + length)
                return;
            request.body = m_buffer.mid(headerEnd + 4, length);
            m_buffer.remove(0, headerEnd + 4 + length);
            respond(request, m_server.answer(request));
        }
    }

    void respond(const FakeHttpsServer::Request& request, const FakeHttpsServer::Response& response)
    {
        if (response.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " "
                          + reasonPhrase(response.status) + "\r\n";
        bool hasLength = false;
        for (const auto& [name, value] : response.headers) {
            hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
            head += name + ": " + value + "\r\n";
        }
        if (response.omitContentLength)
            head += "Connection: close\r\n";
        else if (!hasLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        head += "\r\n";
        m_socket.write(head);
        if (request.method != "HEAD")
            m_socket.write(response.body);
        if (response.omitContentLength)
            m_socket.disconnectFromHost();
    }

    FakeHttpsServer& m_server;
    QSslSocket m_socket;
    QByteArray m_buffer;
};

namespace {

class AcceptingServer : public QTcpServer {
public:
    explicit AcceptingServer(FakeHttpsServer& owner)
        : m_owner(owner)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        new FakeHttpsConnection(m_owner, descriptor, this);
    }

private:
    FakeHttpsServer& m_owner;
};

} // namespace

FakeHttpsServer::FakeHttpsServer(Handler handler)
    : m_handler(std::move(handler))
{
    LoopbackCertificate::shared();
    start();
    m_listening.acquire();
}

FakeHttpsServer::~FakeHttpsServer()
{
    quit();
    wait();
}

QList<FakeHttpsServer::Request> FakeHttpsServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

FakeHttpsServer::Response FakeHttpsServer::answer(const Request& request)
{
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
    }
    return m_handler(request);
}

void FakeHttpsServer::run()
{
    // Open connections are children of the server and end with it, on this thread.
    AcceptingServer server(*this);
    server.listen(QHostAddress::LocalHost, 0);
    m_port = server.serverPort();
    m_listening.release();
    exec();
}
