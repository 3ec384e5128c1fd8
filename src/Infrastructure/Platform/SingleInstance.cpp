#include "Infrastructure/Platform/SingleInstance.h"

#include "Infrastructure/Platform/AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

const QByteArray confirmation = "ok\n";

// The peer's user id, checked on the connection itself rather than trusted from the message.
bool peerIsCurrentUser(QLocalSocket* socket)
{
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0)
        return false;
#if defined(SO_PEERCRED)
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == ::getuid();
#endif
}

// The claim's lock: the kernel's lock on a file, which ends with its holder, so a start that
// crashed leaves nothing stale behind, and taking it writes nothing the start would wait to flush.
// The file's name is not the ".lock" of the lock file earlier builds wrote and still read: to them
// an empty file of that name would be a lock held forever.
class ClaimLock {
public:
    static std::optional<ClaimLock> acquire(const QString& path, std::chrono::milliseconds timeout)
    {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return std::nullopt;
        ClaimLock lock(fd);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR)
                || std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lock;
    }

    ClaimLock(ClaimLock&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    ClaimLock& operator=(ClaimLock&&) = delete;
    ~ClaimLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    explicit ClaimLock(int fd)
        : m_fd(fd)
    {
    }

    int m_fd;
};

} // namespace

QByteArray SingleInstance::encodeMessage(const QStringList& arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact)
           + '\n';
}

std::optional<QStringList> SingleInstance::decodeMessage(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue& value : document.array())
        arguments.append(value.toString());
    return arguments;
}

QString SingleInstance::defaultSocketPath()
{
    return AppFolders::privateTemporary() + QStringLiteral("/instance-%1.sock").arg(::getuid());
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments,
                                            std::chrono::milliseconds timeout)
{
    // Two starts at once must not both find the socket dead and both remove and re-create it.
    std::optional<ClaimLock> lock =
        ClaimLock::acquire(m_socketPath + QStringLiteral(".claim"), timeout);
    if (!lock)
        return Claim::handOverFailed;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(static_cast<int>(timeout.count()))) {
        lock.reset();
        return handOver(socket, arguments, timeout);
    }
    return listen() ? Claim::primary : Claim::handOverFailed;
}

SingleInstance::Claim SingleInstance::handOver(QLocalSocket& socket, const QStringList& arguments,
                                               std::chrono::milliseconds timeout)
{
    const int waitMs = static_cast<int>(timeout.count());
    socket.write(encodeMessage(arguments));
    if (!socket.waitForBytesWritten(waitMs))
        return Claim::handOverFailed;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(waitMs))
        answer += socket.readAll();
    return answer == confirmation ? Claim::handedOver : Claim::handOverFailed;
}

bool SingleInstance::listen()
{
    // Nobody answered, so a socket file left here belongs to an instance that died.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsCurrentUser(socket)) {
        socket->abort();
        return;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->bytesAvailable() > maxMessageBytes) {
            socket->abort();
            return;
        }
        if (!socket->canReadLine())
            return;
        const std::optional<QStringList> arguments =
            decodeMessage(socket->readLine(maxMessageBytes));
        if (!arguments) {
            socket->abort();
            return;
        }
        socket->write(confirmation);
        socket->disconnectFromServer();
        emit argumentsReceived(*arguments);
    });
}
