#include "Infrastructure/Platform/SingleInstance.h"

#include "Infrastructure/Platform/AppFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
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
    // The lock of `name` in the folder open as `folder`; else nothing, with the system's error in
    // `error` (EWOULDBLOCK when another start still held it after `timeout`).
    static std::optional<ClaimLock> acquire(int folder, const QString& name,
                                            std::chrono::milliseconds timeout, int& error)
    {
        const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                                O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
            return std::nullopt;
        }
        ClaimLock lock(fd);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = errno;
                return std::nullopt;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error = EWOULDBLOCK;
                return std::nullopt;
            }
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

// The address of the socket `name` in the folder open as `folder` (at `folderPath`). A socket
// address holds about a hundred bytes, less than a runtime folder or a home may take; on Linux the
// address goes through the folder's descriptor, so its length never depends on the folder's.
QString socketAddress(int folder, const QString& folderPath, const QString& name)
{
#if defined(Q_OS_LINUX)
    static const bool descriptorsReachable = ::access("/proc/self/fd", X_OK) == 0;
    if (descriptorsReachable)
        return QStringLiteral("/proc/self/fd/%1/").arg(folder) + name;
#else
    Q_UNUSED(folder);
#endif
    return folderPath + u'/' + name;
}

// Whether `address` fits a socket address, with room beside the socket for the folder Qt binds it
// in before it gives the socket its mode and moves it into place.
bool fitsSocketAddress(const QString& address)
{
    constexpr qsizetype stagingRoom = 32;
    const QByteArray bytes = QFile::encodeName(address);
    const qsizetype folder = bytes.lastIndexOf('/');
    return std::max(bytes.size(), folder + stagingRoom) < qsizetype(sizeof(sockaddr_un::sun_path));
}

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

SingleInstance::~SingleInstance()
{
    // The server removes its socket through the folder's descriptor: it goes first.
    m_server.reset();
    if (m_folder >= 0)
        ::close(m_folder);
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments,
                                            std::chrono::milliseconds timeout)
{
    m_failure.reset();
    const QFileInfo socketFile(m_socketPath);
    const QString folderPath = socketFile.path();
    if (m_folder < 0) {
        m_folder =
            ::open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0) {
            m_failure = Failure{folderPath, QString::fromLocal8Bit(std::strerror(errno))};
            return Claim::unavailable;
        }
    }
    const QString address = socketAddress(m_folder, folderPath, socketFile.fileName());
    if (!fitsSocketAddress(address)) {
        m_failure = Failure{m_socketPath, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))};
        return Claim::unavailable;
    }
    QLocalSocket socket;
    {
        // Two starts at once must not both find the socket dead and both remove and re-create it.
        int error = 0;
        const std::optional<ClaimLock> lock = ClaimLock::acquire(
            m_folder, socketFile.fileName() + QStringLiteral(".claim"), timeout, error);
        if (!lock) {
            if (error == EWOULDBLOCK)
                return Claim::handOverFailed;
            m_failure = Failure{m_socketPath + QStringLiteral(".claim"),
                                QString::fromLocal8Bit(std::strerror(error))};
            return Claim::unavailable;
        }
        socket.connectToServer(address);
        if (!socket.waitForConnected(static_cast<int>(timeout.count())))
            return listen(address) ? Claim::primary : Claim::unavailable;
    }
    return handOver(socket, arguments, timeout);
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

bool SingleInstance::listen(const QString& address)
{
    // Nobody answered, so a socket file left here belongs to an instance that died.
    const QByteArray name = QFile::encodeName(QFileInfo(m_socketPath).fileName());
    if (::unlinkat(m_folder, name.constData(), 0) != 0 && errno != ENOENT) {
        m_failure = Failure{m_socketPath, QString::fromLocal8Bit(std::strerror(errno))};
        return false;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(address)) {
        m_failure = Failure{m_socketPath, m_server->errorString()};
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
