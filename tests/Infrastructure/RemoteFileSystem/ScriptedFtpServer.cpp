#include "ScriptedFtpServer.h"

#include "Domain/Support/FileNameBytes.h"

#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int listenOnLoopback(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// False when the peer is gone.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

int acceptWithin(int listener, int milliseconds)
{
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, milliseconds) != 1)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

QByteArray passiveReply(int port, const QString& announcedHost = QStringLiteral("127,0,0,1"))
{
    return QStringLiteral("227 Entering Passive Mode (%1,%2,%3)\r\n")
        .arg(announcedHost)
        .arg(port / 256)
        .arg(port % 256)
        .toLatin1();
}

} // namespace

void ScriptedFtpServer::Session::reply(const QByteArray& bytes)
{
    sendAll(m_control, bytes);
}

void ScriptedFtpServer::Session::closeControl()
{
    ::shutdown(m_control, SHUT_RDWR);
    m_closed = true;
}

void ScriptedFtpServer::Session::openPassive(const QString& announcedHost)
{
    if (m_dataListener >= 0)
        ::close(m_dataListener);
    int port = 0;
    m_dataListener = listenOnLoopback(&port);
    reply(passiveReply(port, announcedHost));
}

void ScriptedFtpServer::Session::offerDeadPassivePort()
{
    int port = 0;
    ::close(listenOnLoopback(&port));
    reply(passiveReply(port));
}

void ScriptedFtpServer::Session::sendData(const QByteArray& bytes)
{
    const int data = acceptWithin(m_dataListener, 5000);
    if (data < 0)
        return;
    sendAll(data, bytes);
    ::close(data);
}

void ScriptedFtpServer::Session::sendDataEndlessly(const QByteArray& bytes)
{
    const int data = acceptWithin(m_dataListener, 5000);
    if (data < 0)
        return;
    while (sendAll(data, bytes)) {
    }
    ::close(data);
}

void ScriptedFtpServer::Session::holdData(int milliseconds)
{
    const int data = acceptWithin(m_dataListener, 5000);
    QThread::msleep(quint64(milliseconds));
    if (data >= 0)
        ::close(data);
}

QByteArray ScriptedFtpServer::Session::receiveData()
{
    const int data = acceptWithin(m_dataListener, 5000);
    QByteArray bytes;
    if (data < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(data, buffer, sizeof(buffer), 0)) > 0;)
        bytes.append(buffer, n);
    ::close(data);
    return bytes;
}

ScriptedFtpServer::ScriptedFtpServer(Script script, QList<QByteArray> greeting)
    : m_script(std::move(script))
    , m_greeting(std::move(greeting))
{
    m_listener = listenOnLoopback(&m_port);
    m_thread = std::thread([this] { serve(); });
}

ScriptedFtpServer::~ScriptedFtpServer()
{
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    const int current = m_current.load();
    if (current >= 0)
        ::shutdown(current, SHUT_RDWR);
    m_thread.join();
    ::close(m_listener);
}

QStringList ScriptedFtpServer::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

void ScriptedFtpServer::serve()
{
    while (!m_stopping) {
        const int control = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (control < 0)
            return;
        m_current = control;
        Session session;
        session.m_control = control;
        session.m_index = m_connections++;
        // Greeting pieces go out separately, so a reply can arrive split across reads.
        for (const QByteArray& piece : m_greeting) {
            sendAll(control, piece);
            QThread::msleep(20);
        }
        QByteArray pending;
        char buffer[4096];
        while (!session.m_closed) {
            const qsizetype end = pending.indexOf("\r\n");
            if (end < 0) {
                const ssize_t n = ::recv(control, buffer, sizeof(buffer), 0);
                if (n <= 0)
                    break;
                pending.append(buffer, n);
                continue;
            }
            // Bytes that are not UTF-8 (names, Telnet commands) stay as FileNameBytes carries them.
            const QString command = FileNameBytes::toText(pending.first(end));
            pending.remove(0, end + 2);
            {
                std::lock_guard lock(m_mutex);
                m_commands.append(command);
            }
            m_script(session, command);
        }
        m_current = -1;
        if (session.m_dataListener >= 0)
            ::close(session.m_dataListener);
        ::close(control);
    }
}
