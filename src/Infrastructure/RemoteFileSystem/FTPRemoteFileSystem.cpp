/*
 * Carries out file operations on an FTP server, or an FTPS server with TLS from the first byte, by
 * running blocking socket calls on a worker. A public method queues a body through submit(), which
 * can reconnect once and run the body again when the control connection has died. The body sends
 * commands and reads their replies strictly in order; listings and transfers add a data socket per
 * operation and read a completion reply after the data. Operations share the control socket, the
 * reply buffer, the remembered folder and the quiet flag, so they must run one after another.
 * After a failed transfer a marker command brings commands and replies back into step.
 */
#include "Infrastructure/RemoteFileSystem/FTPRemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/NoReplaceRename.h"
#include "Infrastructure/RemoteFileSystem/FTPErrorRules.h"
#include "Infrastructure/RemoteFileSystem/FTPListingParser.h"
#include "Infrastructure/RemoteFileSystem/FTPPassiveAddress.h"
#include "Infrastructure/RemoteFileSystem/FTPReplyParser.h"
#include "Infrastructure/RemoteFileSystem/FTPTransportError.h"
#include "Infrastructure/RemoteFileSystem/LocalUploadSource.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QPromise>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <variant>

namespace {

// The threshold leaves debug and info output off by default, so the qCDebug and qCInfo lines below
// appear only when logging rules switch this category on.
Q_LOGGING_CATEGORY(ftpLog, "tessaplume.remote.ftp", QtWarningMsg)

constexpr qint64 chunkSize = 65'536;
// Uploads read their file in large pieces and leave up to uploadWindow bytes with the socket, so
// that it always has the next bytes at hand instead of waiting for each piece to leave.
constexpr qint64 uploadChunkSize = 256 * 1024;
constexpr qint64 uploadWindow = 1024 * 1024;
// The most that is taken from the control socket in one read; a longer reply is put together over
// several rounds of readResponse().
constexpr qint64 controlChunkSize = 4'096;
// Applies to the reply to QUIT alone. Its outcome changes nothing, as the connection is dropped
// either way.
constexpr std::chrono::milliseconds quitReplyTimeout{5'000};

int toMs(std::chrono::milliseconds duration)
{
    return int(std::min<std::chrono::milliseconds::rep>(duration.count(), INT_MAX));
}

// One decimal, for messages: 2500 ms gives "2.5".
QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0, 'f', 1);
}

// Whitespace, line breaks and control characters at either end of a host or user name.
QString trimmedForConnection(const QString& text)
{
    const auto trims = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && trims(text[begin]))
        ++begin;
    // `end > begin` stops this loop where the first one ended, so text made only of trimmed
    // characters gives an empty string.
    while (end > begin && trims(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Drops LF, VT, FF and CR (0x0A to 0x0D), NEL and the Unicode line and paragraph separators
// wherever they stand. connectInternal() passes the password through it, so one pasted with a
// trailing newline is not refused by requireSingleLine(); a NUL is kept and still refused there.
QString withoutLineBreaks(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029)
            continue;
        clean.append(c);
    }
    return clean;
}

// The 2xx range. Replies such as 331 or 350, which ask for a further command, fall outside it.
bool isPositiveCompletion(int code)
{
    return code >= 200 && code <= 299;
}

// 150 (about to open the data connection) and 125 (already open) are the replies after which data
// flows. On any other reply the callers drop the data connection and fail.
bool isPreliminary(int code)
{
    return code == 150 || code == 125;
}

// Each name by itself: a valid UTF-8 name reads as text beside one that is not, which keeps its
// bytes (FileNameBytes) for the commands that name it.
QString decodeListing(const QByteArray& bytes)
{
    return FileNameBytes::toText(bytes);
}

// Text the user typed (a user name, a password) in the form commands are written in: what goes
// out is its UTF-8, whatever code points it holds.
QString typedText(const QString& text)
{
    return FileNameBytes::toText(text.toUtf8());
}

// A decimal with one optional sign, after trimming spaces and tabs only.
std::optional<qint64> readSize(const QString& text)
{
    QStringView view(text);
    while (!view.isEmpty() && (view.front() == u' ' || view.front() == u'\t'))
        view = view.sliced(1);
    while (!view.isEmpty() && (view.back() == u' ' || view.back() == u'\t'))
        view.chop(1);
    bool ok = false;
    // Text after the digits or a number beyond 64 bits clears `ok`, and the caller then treats the
    // size as unknown: "1024" gives 1024, "1024 bytes" gives nullopt.
    const qint64 value = view.toLongLong(&ok, 10);
    if (!ok || view.isEmpty() || view.front().isSpace())
        return std::nullopt;
    return value;
}

// An AppError supplies its own description(); for any other exception the text is what(), read as
// UTF-8.
QString userFacingDescription(const std::exception& error)
{
    if (const auto* appError = dynamic_cast<const AppError*>(&error))
        return appError->description();
    return QString::fromUtf8(error.what());
}

// Copies the socket's error code and text as they are now, so call it before another socket call
// can change them.
FTPTransportError socketFailure(const QAbstractSocket& socket)
{
    return FTPTransportError(socket.error(), socket.errorString());
}

// Over TLS, bytes pass through two buffers: plain bytes waiting to be encrypted and encrypted
// bytes waiting for the network. Counting only the first would report nothing pending while
// ciphertext is still queued, and writeAll() would return too early. The sum can include TLS
// overhead, so it is not an exact count of payload.
qint64 pendingBytes(const QTcpSocket& socket)
{
    qint64 pending = socket.bytesToWrite();
    if (const auto* ssl = qobject_cast<const QSslSocket*>(&socket))
        pending += ssl->encryptedBytesToWrite();
    return pending;
}

// Hands every byte to the socket and waits until no more than `stillPending` of them have yet to
// go out.
void writeAll(QTcpSocket& socket, const QByteArray& bytes, std::chrono::milliseconds timeout,
              qint64 stillPending = 0)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw FTPTransportError(QAbstractSocket::UnknownSocketError,
                                QStringLiteral("Socket is not connected"));
    if (socket.write(bytes) != bytes.size())
        throw socketFailure(socket);
    // With the default of 0 this waits until everything has left Qt's buffers. The upload passes 1
    // MiB, so a chunk returns at once while the backlog stays within that window. `timeout`
    // applies to each single wait and not to the whole write, so a slow connection that keeps
    // moving does not fail.
    while (pendingBytes(socket) > stillPending) {
        if (!socket.waitForBytesWritten(toMs(timeout)))
            throw socketFailure(socket);
    }
}

// Reads a data connection until the server ends the stream, handing each chunk to `onChunk`.
// Throws when the connection fails or stays silent for `idleTimeout` (after logging `idleNotice`).
void readUntilClosed(QTcpSocket& socket, std::chrono::milliseconds idleTimeout,
                     const QString& idleNotice,
                     const std::function<void(const QByteArray&)>& onChunk)
{
    // A TLS server ends the stream with its close-notify and then waits for the client to close;
    // the socket reports that as an error while a blocking wait would go on waiting, so TLS reads
    // wait in short slices and look for it in between. A slice that passes in silence is no
    // failure (a loaded server may pause for longer): only an error the socket reports is, and
    // the idle limit.
    bool peerClosed = false;
    std::optional<QAbstractSocket::SocketError> failure;
    // The waits below run on this thread and emit errorOccurred from within the wait, so the
    // lambda records what happened and the loop acts on it afterwards.
    const QMetaObject::Connection watch = QObject::connect(
        &socket, &QAbstractSocket::errorOccurred, [&](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                peerClosed = true;
            else if (error != QAbstractSocket::SocketTimeoutError)
                failure = error;
        });
    // Declared after `peerClosed` and `failure`, so it is destroyed before them and no later
    // signal can reach a lambda whose captured locals are gone.
    const auto unwatch = qScopeGuard([&] { QObject::disconnect(watch); });
    // A failure reported before this read began.
    switch (socket.error()) {
    // UnknownSocketError is also what a socket reports before any error has occurred, so it cannot
    // count as a failure. After a remote close there may still be buffered data, which the loop
    // below delivers first.
    case QAbstractSocket::UnknownSocketError:
    case QAbstractSocket::RemoteHostClosedError:
    case QAbstractSocket::SocketTimeoutError:
        break;
    default:
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw socketFailure(socket);
    }
    const bool sliced = qobject_cast<QSslSocket*>(&socket) != nullptr;
    QDeadlineTimer idle(idleTimeout);
    for (;;) {
        // Buffered bytes come before the check for a closed peer, so data that arrived together
        // with the close is still handed on. Each chunk restarts the idle limit, which therefore
        // bounds silence and not the length of the transfer.
        if (socket.bytesAvailable() > 0) {
            onChunk(socket.readAll());
            idle.setRemainingTime(idleTimeout);
            continue;
        }
        if (peerClosed || socket.state() != QAbstractSocket::ConnectedState)
            return;
        if (idle.hasExpired()) {
            AppLog::notice(LogCategory::remoteConnection, idleNotice);
            socket.abort();
            throw FTPTransportError(QAbstractSocket::SocketTimeoutError,
                                    QStringLiteral("No data for %1 s").arg(seconds(idleTimeout)));
        }
        // No wait runs past the idle limit: with 30 s left a TLS read waits 25 ms, with 10 ms left
        // it waits 10 ms. A plain socket can wait for all of the remaining time, because a remote
        // close ends its wait.
        const qint64 wait =
            sliced ? std::min<qint64>(idle.remainingTime(), 25) : idle.remainingTime();
        if (socket.waitForReadyRead(int(wait)) || socket.bytesAvailable() > 0 || peerClosed)
            continue;
        // A slice that merely timed out leaves `failure` empty, since the watch ignores
        // SocketTimeoutError, and the loop goes round again. The failure is thrown before the
        // state is looked at, because a connection that broke must not pass for a finished stream.
        if (failure)
            throw FTPTransportError(*failure, socket.errorString());
        if (socket.state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// The local side of a download: the bytes go to a hidden file beside the target, which replaces
// the target only once the whole file has arrived, so a failed download leaves an existing file as
// it was, and a target another program made meanwhile is never replaced. Unlike
// WriteBehindSaveFile it does not force the file to disk, which would halve throughput. Both are
// reached by their names' bytes; the staging name is short, so a target whose name fills the file
// system's limit gets one too.
class StagedLocalFile {
public:
    explicit StagedLocalFile(const QString& target)
        : m_target(FileNameBytes::fromText(target))
    {
        const qsizetype slash = m_target.lastIndexOf('/');
        // The slash stays on the folder: "/data/in/b.txt" gives "/data/in/", and the staging file
        // is then "/data/in/.tp-" plus a random part and ".part". Staying in the target's folder
        // keeps both names on one file system, which rename() needs.
        const QByteArray folder = slash < 0 ? QByteArrayLiteral(".") : m_target.left(slash + 1);
        m_staging = folder + ".tp-"
                    + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
    }
    // Covers the ways out by exception: a staging file that was neither committed nor discarded is
    // removed here.
    ~StagedLocalFile() { discard(); }
    StagedLocalFile(const StagedLocalFile&) = delete;
    StagedLocalFile& operator=(const StagedLocalFile&) = delete;

    bool open()
    {
        struct stat existing {};
        // Looked up before the transfer starts, because commit() needs to know whether the target
        // was there at the beginning and not whether it is there at the end. stat() follows
        // symbolic links, so a link to a missing file counts as no target.
        m_replaces = ::stat(m_target.constData(), &existing) == 0;
        // O_EXCL makes a clash with an existing name fail the open instead of overwriting that
        // file. Mode 0666 leaves the final permissions to the process's umask.
        const int descriptor =
            ::open(m_staging.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // On success the QFile owns the descriptor and closes it. If it refuses, this method has
        // to close and unlink by itself, because discard() does nothing while m_opened is false.
        m_opened = m_file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        if (!m_opened) {
            ::close(descriptor);
            ::unlink(m_staging.constData());
        }
        return m_opened;
    }
    // A short write counts as a failure.
    bool write(const QByteArray& bytes) { return m_file.write(bytes) == bytes.size(); }
    // m_error holds the texts of system calls made outside QFile, set by open() and commit().
    // While it is empty, the QFile's own error is the one to show.
    QString errorString() const { return m_error.isEmpty() ? m_file.errorString() : m_error; }

    // Moves the complete file over the target in one step.
    bool commit()
    {
        // Bytes may still sit in QFile's buffer, so a full disk can show up only now. On failure
        // the staging file stays until discard() or the destructor removes it.
        if (!m_file.flush())
            return false;
        m_file.close();
        // Both branches give 0 or an error number, from which the text below is made. A failure
        // leaves m_committed false, so the staging file is still cleaned up.
        const int error =
            m_replaces
                ? (std::rename(m_staging.constData(), m_target.constData()) == 0 ? 0 : errno)
                : NoReplaceRename::renameBytes(m_staging, m_target);
        if (error != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(error));
            return false;
        }
        // The staging file now bears the target's name, so from here on discard() must do nothing.
        m_committed = true;
        return true;
    }
    QString commitError() const { return errorString(); }

    // Clears m_opened at the end, so a second call returns at once; error paths can call it early
    // and leave the destructor to run it again.
    void discard()
    {
        if (m_committed || !m_opened)
            return;
        m_file.close();
        ::unlink(m_staging.constData());
        m_opened = false;
    }

private:
    QByteArray m_target;
    QByteArray m_staging;
    QFile m_file;
    QString m_error;
    // True from a successful open() until discard(), the time in which a staging file may need
    // removing.
    bool m_opened = false;
    bool m_committed = false;
    // The target stood when the download began: the caller agreed to replace it.
    bool m_replaces = false;
};

// Closing our side is how the server learns that an upload is complete; over TLS the close_notify
// alert tells it that the end is real, and servers that insist (vsftpd) fail the upload without
// one ("426 Failure reading network stream"). A plain close loses it now and then: a TLS 1.3
// server's session tickets arrive on the data connection and nobody reads them during an upload,
// and a socket closed with unread bytes, or one that receives bytes after its close, is reset by
// the kernel, which drops what it still held to send: the last records and the close_notify
// whenever a busy server had not taken them yet. So the socket is kept open past the TLS close:
// our side is shut for writing, which sends everything before the end of the stream, and what the
// server sends is read until it closes too.
void closeUploadConnection(QTcpSocket& data, std::chrono::milliseconds timeout)
{
    // The duplicate refers to the same TCP connection, so the kernel keeps that open when Qt
    // closes its own descriptor. It has to be made before disconnectFromHost(), after which the
    // socket may no longer have one. Without a duplicate only Qt's own close takes place.
    const int descriptor = int(data.socketDescriptor()) >= 0
                               ? ::fcntl(int(data.socketDescriptor()), F_DUPFD_CLOEXEC, 0)
                               : -1;
    // Qt sends what it still holds, and over TLS the close_notify, before it closes. The wait
    // gives it up to `timeout` for that, before the write side is shut below.
    data.disconnectFromHost();
    if (data.state() != QAbstractSocket::UnconnectedState)
        data.waitForDisconnected(toMs(timeout));
    if (descriptor < 0)
        return;
    ::shutdown(descriptor, SHUT_WR);
    // A new limit of the same length for the server's close, on top of the time already spent on
    // Qt's disconnect.
    const QDeadlineTimer deadline(timeout);
    char discarded[4096];
    for (;;) {
        pollfd readable{descriptor, POLLIN, 0};
        // 0 means that the time is up and a negative value means an error. Both end the wait
        // without an exception, since uploadFileInternal() goes on to read the server's completion
        // reply.
        if (::poll(&readable, 1, int(std::min<qint64>(deadline.remainingTime(), INT_MAX))) <= 0)
            break;
        const ssize_t count = ::read(descriptor, discarded, sizeof discarded);
        // A count of 0 is the normal end: the server has closed its side. Of the errors, only an
        // interrupted call is tried again.
        if (count <= 0 && !(count < 0 && errno == EINTR))
            break;
    }
    ::close(descriptor);
}

// Refuses text that would end the command line early and smuggle in a second command.
void requireSingleLine(const QString& command)
{
    // A name such as "a\r\nDELE b" would reach the server as two commands, and the extra reply
    // would leave each later command reading the answer to the one before it.
    if (command.contains(u'\r') || command.contains(u'\n') || command.contains(QChar(0)))
        throw RemoteFileSystemError::other(
            QStringLiteral("Names with line breaks cannot be used over FTP."));
}

} // namespace

// Makes no connection. It stores the settings and, for FTPS, prepares the TLS configuration that
// makeSocket() copies into each socket.
FTPRemoteFileSystem::FTPRemoteFileSystem(Variant variant, const QString& host, int port,
                                         const QString& username, const QString& password,
                                         RemoteServerMessageHandler onServerMessage,
                                         Options options)
    : m_variant(variant)
    , m_host(host)
    , m_port(port)
    , m_username(username)
    , m_password(password)
    , m_options(std::move(options))
    , m_worker(QStringLiteral("ftp"), std::move(onServerMessage))
    , m_keepalive(m_options.keepAliveInterval, [this] {
        // One pass waits in the queue at a time; a long transfer must not pile them up.
        if (!m_keepalivePending.exchange(true))
            m_worker.run([this] { sendKeepalive(); });
    })
{
    if (m_variant == Variant::ftps) {
        m_sslConfiguration = QSslConfiguration::defaultConfiguration();
        m_sslConfiguration.setProtocol(QSsl::TlsV1_2OrLater);
        // The handshake fails on a certificate that does not check out, and nothing below ignores
        // SSL errors. A server with its own authority therefore needs that certificate in
        // additionalCaCertificates.
        m_sslConfiguration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Data connections resume the control connection's TLS session: servers take that as
        // proof that both come from the same client, and many insist on it.
        m_sslConfiguration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
        if (!m_options.additionalCaCertificates.isEmpty())
            m_sslConfiguration.addCaCertificates(m_options.additionalCaCertificates);
    }
}

FTPRemoteFileSystem::~FTPRemoteFileSystem()
{
    // The timer stops before the teardown is queued, and drain() comes last: queued work captures
    // `this`, so none of it may run once the members are gone.
    m_keepalive.stop();
    // Sockets belong to the worker thread and are closed there.
    m_worker.run([this] { tearDown(); });
    m_worker.drain();
}

QString FTPRemoteFileSystem::protocolName() const
{
    return m_variant == Variant::ftps ? QStringLiteral("FTPS") : QStringLiteral("FTP");
}

// ---- Public operations ------------------------------------------------------------------------

template <typename Result, typename Body>
QFuture<Result> FTPRemoteFileSystem::submit(Retry retry, Body body)
{
    // Queues the body and turns an FTPTransportError that escapes it into a RemoteFileSystemError,
    // so callers have one family of connection errors to handle. With Retry::onDeadControlChannel
    // the body can run twice, so it must be able to start over from the beginning.
    return m_worker.runCancellable<Result>(
        [this, retry, body = std::move(body)](const RemoteClientWorker::CancelCheck& cancelled) {
            // Kept in a member for the length of this job, so that uploadFileInternal() can ask it
            // without a parameter. `forget` clears it on return and on a throw, and a later job
            // does not see an earlier caller's check.
            m_callerCancelled = cancelled;
            struct Forget {
                RemoteClientWorker::CancelCheck& check;
                ~Forget() { check = {}; }
            } forget{m_callerCancelled};
            const std::function<Result()> operation = body;
            try {
                if (retry == Retry::onDeadControlChannel)
                    return withReconnectOnControlError<Result>(operation);
                return operation();
            } catch (const FTPTransportError& error) {
                throw RemoteFileSystemError::connection(error.description());
            }
        });
}

// Runs the operation and, if it fails because the control connection is dead, reconnects and runs
// it once more from the start. The second run stands outside the try blocks, so its errors go
// straight to the caller and there is no third run.
template <typename Result>
Result FTPRemoteFileSystem::withReconnectOnControlError(const std::function<Result()>& operation)
{
    // Brings back a connection that an earlier operation lost. It stands outside the try below, so
    // a failure here reaches the caller without a further attempt.
    restoreLostConnection();
    try {
        return operation();
    } catch (const std::exception& error) {
        // m_reconnecting is true while a reconnect or the repeated run is in progress. A call made
        // in that time passes its error on instead of starting another round.
        if (m_reconnecting || !FTPErrorRules::isControlChannelDead(error))
            throw;
        m_reconnecting = true;
        AppLog::notice(LogCategory::remoteConnection, QStringLiteral("FTP control channel dead (")
                                                          + FTPErrorRules::textualDescription(error)
                                                          + QStringLiteral("); reconnecting…"));
        m_worker.message(QStringLiteral("The control connection was lost. Reconnecting…"),
                         RemoteActivityLog::Level::warning);
    }
    // The pause blocks the worker, so queued operations wait as well. tearDown() has to come
    // before the reconnect, because connectInternal() returns at once while m_control is set.
    QThread::msleep(quint64(m_options.reconnectPause.count()));
    tearDown();
    try {
        reconnectAfterLoss();
    } catch (...) {
        // `clear` does not exist yet at this point, so the flag is reset by hand; left true, it
        // would switch off the retry for later operations.
        m_reconnecting = false;
        throw;
    }
    m_worker.message(QStringLiteral("Reconnected — resuming"), RemoteActivityLog::Level::success);
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{m_reconnecting};
    return operation();
}

QFuture<void> FTPRemoteFileSystem::connect()
{
    return submit<void>(Retry::none, [this] {
        connectInternal();
        // Set only once a login has succeeded. From then on restoreLostConnection() may dial again
        // by itself; a failed connect() does not switch that on.
        m_wantsConnection = true;
        // Forgetting the stored error lifts the waiting time that an earlier failed reconnect put
        // on further attempts.
        m_lastConnectError = nullptr;
    });
}

QFuture<QList<RemoteFileEntry>> FTPRemoteFileSystem::listDirectory(const QString& path)
{
    return submit<QList<RemoteFileEntry>>(Retry::onDeadControlChannel,
                                          [this, path] { return listDirectoryInternal(path); });
}

// The path is the text between the first two double quotes: 257 "/pub/data" is current gives
// /pub/data. Another code, or a reply without both quotes, gives "/" and not an error.
QFuture<QString> FTPRemoteFileSystem::homeDirectory()
{
    return submit<QString>(Retry::none, [this] {
        // Retry::none bypasses the wrapper that would otherwise do this, so the body restores a
        // lost connection itself.
        restoreLostConnection();
        const FTPReply reply = exchange(QStringLiteral("PWD"));
        const qsizetype open = reply.message.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : reply.message.indexOf(u'"', open + 1);
        if (reply.code != 257 || close < 0)
            return QStringLiteral("/");
        return reply.message.sliced(open + 1, close - open - 1);
    });
}

QFuture<void> FTPRemoteFileSystem::disconnect()
{
    // Stopped on the calling thread already, so that no more keepalives are queued ahead of the
    // goodbye.
    m_keepalive.stop();
    return submit<void>(Retry::none, [this] {
        // With this false, restoreLostConnection() no longer dials.
        m_wantsConnection = false;
        disconnectInternal();
    });
}

QFuture<void> FTPRemoteFileSystem::downloadFile(const QString& remotePath, const QUrl& localUrl,
                                                RemoteByteProgress progress)
{
    // A repeat after a reconnect fetches the file from byte 0 into a new staging file, so the
    // values given to `progress` can fall back and start again.
    return submit<void>(Retry::onDeadControlChannel,
                        [this, remotePath, localPath = FileNameBytes::localPath(localUrl),
                         progress] { downloadFileInternal(remotePath, localPath, progress); });
}

QFuture<void> FTPRemoteFileSystem::uploadFile(const QUrl& localUrl, const QString& remotePath,
                                              RemoteByteProgress progress)
{
    return submit<void>(Retry::onDeadControlChannel,
                        [this, localPath = FileNameBytes::localPath(localUrl), remotePath,
                         progress] { uploadFileInternal(localPath, remotePath, progress); });
}

QFuture<bool> FTPRemoteFileSystem::entryExists(const QString& path)
{
    return submit<bool>(Retry::onDeadControlChannel,
                        [this, path] { return entryExistsInternal(path); });
}

QFuture<std::optional<qint64>> FTPRemoteFileSystem::fileSize(const QString& path)
{
    return submit<std::optional<qint64>>(Retry::onDeadControlChannel,
                                         [this, path] { return fileSizeInternal(path); });
}

QFuture<void> FTPRemoteFileSystem::deleteFile(const QString& path)
{
    return submit<void>(Retry::onDeadControlChannel, [this, path] { deleteFileInternal(path); });
}

QFuture<void> FTPRemoteFileSystem::createDirectory(const QString& path)
{
    return submit<void>(Retry::onDeadControlChannel,
                        [this, path] { createDirectoryInternal(path); });
}

QFuture<void> FTPRemoteFileSystem::rename(const QString& from, const QString& to)
{
    return submit<void>(Retry::onDeadControlChannel,
                        [this, from, to] { renameInternal(from, to); });
}

QFuture<void> FTPRemoteFileSystem::renameReplacing(const QString& from, const QString& to)
{
    return submit<void>(Retry::onDeadControlChannel,
                        [this, from, to] { renameReplacingInternal(from, to); });
}

// ---- Connection and command channel -----------------------------------------------------------

std::unique_ptr<QTcpSocket> FTPRemoteFileSystem::makeSocket() const
{
    if (m_variant == Variant::ftps) {
        auto socket = std::make_unique<QSslSocket>();
        // Works on a copy, because the ticket differs from socket to socket. A data connection is
        // made while m_control is set and carries the control connection's current ticket; the
        // control connection is made while m_control is empty and starts without one.
        QSslConfiguration configuration = m_sslConfiguration;
        if (const auto* control = qobject_cast<const QSslSocket*>(m_control.get()))
            configuration.setSessionTicket(control->sslConfiguration().sessionTicket());
        socket->setSslConfiguration(configuration);
        // Data connections dial an IP address, so the name to check the certificate against has to
        // be the host the user entered.
        socket->setPeerVerifyName(trimmedForConnection(m_host));
        return socket;
    }
    return std::make_unique<QTcpSocket>();
}

// Connects, including the TLS handshake when `encryptNow` is set, or aborts the socket and throws.
// `connectHost` and `port` are what is dialled, while logs and errors name m_host and m_port: for
// a data connection they show the server's control address and not the passive port.
void FTPRemoteFileSystem::startConnection(QTcpSocket& socket, const QString& connectHost, int port,
                                          bool encryptNow, std::chrono::milliseconds timeout)
{
    const QString host = trimmedForConnection(m_host);
    const QString where = host + u':' + QString::number(m_port);
    bool ready = false;
    if (encryptNow) {
        // The cast is unchecked, so `encryptNow` requires a socket made for the ftps variant.
        // connectInternal(), the one caller that can pass true, ties it to that variant.
        auto& ssl = static_cast<QSslSocket&>(socket);
        ssl.connectToHostEncrypted(connectHost, quint16(port), host);
        ready = ssl.waitForEncrypted(toMs(timeout));
    } else {
        socket.connectToHost(connectHost, quint16(port));
        ready = socket.waitForConnected(toMs(timeout));
    }
    if (ready) {
        qCDebug(ftpLog).noquote() << protocolName() << "connection ready:" << where;
        return;
    }
    // The text, and further down the error code, are read before abort() can change them.
    // Handshake errors replace the general text where there are any, since they name the
    // certificate problem itself.
    QString description = socket.errorString();
    if (const auto* ssl = qobject_cast<QSslSocket*>(&socket);
        ssl && !ssl->sslHandshakeErrors().isEmpty()) {
        QStringList reasons;
        for (const QSslError& error : ssl->sslHandshakeErrors())
            reasons.append(error.errorString());
        description = reasons.join(QStringLiteral("; "));
    }
    const QAbstractSocket::SocketError error = socket.error();
    socket.abort();
    // A timeout is reported as an unreachable server; other errors are sorted by FTPErrorRules
    // from their code and text.
    if (error == QAbstractSocket::SocketTimeoutError) {
        AppLog::error(LogCategory::remoteConnection,
                      protocolName() + QStringLiteral(" connection timeout after ")
                          + seconds(timeout) + QStringLiteral("s: ") + where);
        throw RemoteFileSystemError::serverUnreachable(host, m_port, protocolName());
    }
    AppLog::error(LogCategory::remoteConnection, protocolName()
                                                     + QStringLiteral(" connection failed: ")
                                                     + where + QStringLiteral(" — ") + description);
    throw FTPErrorRules::mapConnectionError(FTPTransportError(error, description), host, m_port,
                                            protocolName());
}

// Opens the control connection and logs in. If a socket is already held it returns at once,
// without testing whether that still works. A failure once the socket is up ends in tearDown(), so
// the next call starts afresh.
void FTPRemoteFileSystem::connectInternal()
{
    if (m_control)
        return;
    const QString host = trimmedForConnection(m_host);
    const QString user = trimmedForConnection(m_username);
    qCInfo(ftpLog).noquote() << QStringLiteral("%1 connect → host=[%2] (len=%3) port=%4 user=[%5]")
                                    .arg(protocolName(), host)
                                    .arg(host.size())
                                    .arg(m_port)
                                    .arg(user);
    // Checked here because the quint16 conversion in startConnection() would wrap round: 65537
    // would dial port 1.
    if (m_port < 0 || m_port > 65535)
        throw RemoteFileSystemError::other(QStringLiteral("invalid port ")
                                           + QString::number(m_port));
    // Done before dialling, so a user name with a line break inside it fails without any network
    // traffic.
    requireSingleLine(user);

    auto socket = makeSocket();
    // For FTPS the handshake comes before the welcome line, as part of connecting; no AUTH command
    // is sent.
    startConnection(*socket, host, m_port, m_variant == Variant::ftps,
                    m_options.controlConnectTimeout);
    // Commands are short lines that each wait for a reply. Without this option the system may hold
    // a small write back to join it with more data.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Set before the login because exchange() and readResponse() work on m_control, which is why
    // the catch block has to undo it.
    m_control = std::move(socket);

    try {
        const FTPReply welcome = readResponse();
        if (welcome.code != 220)
            throw RemoteFileSystemError::connection(QStringLiteral("welcome: ") + welcome.message);

        const QString password = withoutLineBreaks(m_password);
        const FTPReply userReply = exchange(QStringLiteral("USER ") + typedText(user));
        // 331 asks for a password and 332 for an account, and both lead to PASS. 230 means that
        // the user is logged in already, so PASS is skipped; any other code counts as a refused
        // login.
        if (userReply.code == 331 || userReply.code == 332) {
            qCDebug(ftpLog).noquote() << "→ PASS ****";
            const FTPReply passReply = exchange(QStringLiteral("PASS ") + typedText(password));
            // 230 means logged in; 202 means that the server had no need of the command.
            if (passReply.code != 202 && passReply.code != 230) {
                AppLog::error(LogCategory::remoteConnection,
                              protocolName() + QStringLiteral(" auth failed: ")
                                  + QString::number(passReply.code) + u' ' + passReply.message);
                throw RemoteFileSystemError::authentication();
            }
        } else if (userReply.code != 230) {
            AppLog::error(LogCategory::remoteConnection,
                          protocolName() + QStringLiteral(" USER rejected: ")
                              + QString::number(userReply.code) + u' ' + userReply.message);
            throw RemoteFileSystemError::authentication();
        }
        // Refusals here are left to the later commands to surface: some servers answer these
        // with errors and still transfer in binary, protected.
        exchange(QStringLiteral("TYPE I"));
        if (m_variant == Variant::ftps) {
            // PBSZ has to come before PROT, and over TLS its size is 0. PROT P asks for encrypted
            // data connections, which finishDataHandshake() counts on.
            exchange(QStringLiteral("PBSZ 0"));
            exchange(QStringLiteral("PROT P"));
        }
    } catch (...) {
        // A half-open session must not pass for a logged-in one at the next connect().
        tearDown();
        throw;
    }
    qCInfo(ftpLog).noquote() << protocolName() << "login OK:" << m_host << m_port;
    // Needed after each login, because tearDown() stops the timer whenever a connection is
    // dropped.
    m_keepalive.start();
}

// Does nothing while a socket is held, even one whose server has gone: such a loss shows only when
// a command fails.
void FTPRemoteFileSystem::restoreLostConnection()
{
    if (!m_control && m_wantsConnection)
        reconnectAfterLoss();
}

void FTPRemoteFileSystem::reconnectAfterLoss()
{
    // A server that is down refuses at once: without a bound every request of a batch's retries
    // would knock, and a silent one would hold each request for the connect timeout.
    const auto now = std::chrono::steady_clock::now();
    // Within the interval after a failed attempt, the stored error is thrown again without
    // dialling. With an interval of 10 s, a request 3 s after a failure gets the old error at once
    // and one after 12 s dials again. A success clears the error, so a connection that drops soon
    // afterwards can be redialled without waiting.
    if (m_lastConnectError && m_lastAttempt && now - *m_lastAttempt < m_options.reconnectInterval)
        std::rethrow_exception(m_lastConnectError);
    // Taken before the attempt, so the time spent in a connect that runs into its timeout counts
    // towards the interval.
    m_lastAttempt = now;
    try {
        connectInternal();
        m_lastConnectError = nullptr;
    } catch (...) {
        m_lastConnectError = std::current_exception();
        throw;
    }
}

// Says goodbye with QUIT and then drops the connection whatever the server does. Errors are
// swallowed because the session ends either way. Without a connection it only stops the timer and
// clears the session state.
void FTPRemoteFileSystem::disconnectInternal()
{
    m_keepalive.stop();
    if (m_control) {
        try {
            sendCommand(QStringLiteral("QUIT"));
        } catch (const std::exception&) {
        }
        try {
            readResponse(quitReplyTimeout);
        } catch (const std::exception&) {
        }
        // An unreadable goodbye has closed it already.
        if (m_control)
            m_control->abort();
    }
    m_control.reset();
    clearControlState();
}

// Drops the connection without QUIT, for failed sessions and for the destructor, where waiting for
// an answer would only cost time. It may be called when no connection is held.
void FTPRemoteFileSystem::tearDown()
{
    m_keepalive.stop();
    if (m_control)
        m_control->abort();
    m_control.reset();
    clearControlState();
}

// These values describe a single session. A new login starts in a folder of the server's choosing,
// so a leftover m_currentDirectory would make selectFolder() skip a CWD that is needed. The buffer
// may hold half a reply of the old connection, and the Telnet probe has to be made anew.
void FTPRemoteFileSystem::clearControlState()
{
    m_currentDirectory.clear();
    m_responseBuffer.clear();
    m_telnet.reset();
    m_serverReadsTelnet.reset();
}

// Tests only that a socket is held and not that it is still connected; writing or reading finds
// that out.
void FTPRemoteFileSystem::requireControl() const
{
    if (!m_control)
        throw RemoteFileSystemError::connection(QStringLiteral("not connected"));
}

void FTPRemoteFileSystem::sendCommand(const QString& command)
{
    requireControl();
    // Covers commands built from names that came out of a listing as well. Several operations
    // check their paths earlier too, before they send anything.
    requireSingleLine(command);
    // The form that is shown and logged, with the password masked. The space after PASS keeps PASV
    // from matching.
    const QString display =
        command.startsWith(QStringLiteral("PASS ")) ? QStringLiteral("PASS ****") : command;
    // While m_quietMode is set, internal traffic such as keepalives and SIZE probes goes to the
    // debug log only and not through m_worker.message().
    if (m_quietMode)
        qCDebug(ftpLog).noquote() << protocolName() << "(quiet) →" << display;
    else
        m_worker.message(QStringLiteral("→ ") + display, RemoteActivityLog::Level::info);
    // A command names a path by its bytes.
    QByteArray line = FileNameBytes::fromText(command + QStringLiteral("\r\n"));
    // 0xFF starts a command in Telnet, so a server that reads Telnet needs it escaped, while one
    // that reads plain bytes must get it as it is. The probe runs only for a line that holds such
    // a byte, and it is finished, reply included, before this line is written, so replies stay in
    // order.
    if (line.contains('\xFF') && serverReadsTelnet())
        line = FTPTelnetCodec::escaped(line);
    writeAll(*m_control, line, m_options.replyTimeout);
}

bool FTPRemoteFileSystem::serverReadsTelnet()
{
    // The answer holds for the session; clearControlState() drops it.
    if (m_serverReadsTelnet)
        return *m_serverReadsTelnet;
    // A Telnet server answers the timing mark before NOOP's reply; one that reads the bytes as
    // they are takes them for an argument, which NOOP ignores. A probe no server answers at all
    // would stall every name holding 0xFF, hence NOOP: every server replies to it.
    const bool wasQuiet = std::exchange(m_quietMode, true);
    // Puts the former value back and not simply false, since the probe can start from within a
    // quiet command such as SIZE.
    const auto restore = qScopeGuard([&] { m_quietMode = wasQuiet; });
    qCDebug(ftpLog).noquote() << protocolName() << "(quiet) → NOOP with a Telnet timing mark";
    // Written directly, because sendCommand() would find the 0xFF bytes of the mark and call this
    // method again.
    writeAll(*m_control, "NOOP " + FTPTelnetCodec::timingMarkRequest.toByteArray() + "\r\n",
             m_options.replyTimeout);
    // The reply to NOOP has to be taken here, or the next command would read it as its own.
    // m_serverReadsTelnet is still unset at this point, so the bytes go through m_telnet, which
    // can then note the server's answer to the mark.
    readResponse();
    m_serverReadsTelnet = m_telnet.timingMarkAnswered();
    qCInfo(ftpLog).noquote() << protocolName() << "server reads the control connection"
                             << (*m_serverReadsTelnet ? "as Telnet" : "as plain bytes");
    return *m_serverReadsTelnet;
}

FTPReply FTPRemoteFileSystem::readResponse()
{
    return readResponse(m_options.replyTimeout);
}

// Returns the next complete reply, from the buffer if it is there and otherwise from the socket.
// Replies do not name their command, so each one must be read exactly once and in the order of the
// commands. `timeout` bounds each wait for more bytes and not the reply as a whole.
FTPReply FTPRemoteFileSystem::readResponse(std::chrono::milliseconds timeout)
{
    requireControl();
    for (;;) {
        const FTPReplyParser::Scan scan = FTPReplyParser::parseOne(m_responseBuffer);
        if (const auto* reply = std::get_if<FTPReply>(&scan)) {
            // Only this reply's bytes leave the buffer. If 150 and 226 arrive in one read, the
            // next call returns the 226 without touching the socket.
            m_responseBuffer.remove(0, reply->consumed);
            logResponse(*reply);
            return *reply;
        }
        if (const auto* unreadable = std::get_if<FTPReplyParser::Unreadable>(&scan)) {
            // Whatever follows cannot be matched to a command any more.
            AppLog::error(LogCategory::remoteConnection,
                          protocolName() + QStringLiteral(" reply not understood: ")
                              + FileNameBytes::displayed(unreadable->line));
            m_worker.message(unreadable->line, RemoteActivityLog::Level::error);
            // m_control is empty after this, so code that catches the error and carries on, such
            // as disconnectInternal(), has to test it before use.
            tearDown();
            throw RemoteFileSystemError::other(
                QStringLiteral("The server sent a reply that cannot be read: ") + unreadable->line);
        }
        // Asked again after a failed wait, since bytes may have come in although the wait reports
        // failure; they are read before any error is considered.
        if (m_control->bytesAvailable() == 0 && !m_control->waitForReadyRead(toMs(timeout))
            && m_control->bytesAvailable() == 0) {
            // Three cases are told apart: silence on a connection that still stands, an end of the
            // connection ("EOF") and any other socket error. withReconnectOnControlError() has
            // only the exception to judge by when it decides whether to reconnect.
            if (m_control->error() == QAbstractSocket::SocketTimeoutError
                && m_control->state() == QAbstractSocket::ConnectedState)
                throw FTPTransportError(QAbstractSocket::SocketTimeoutError,
                                        QStringLiteral("No reply within %1 s; connection timed out")
                                            .arg(seconds(timeout)));
            if (m_control->error() == QAbstractSocket::RemoteHostClosedError
                || m_control->state() != QAbstractSocket::ConnectedState)
                throw RemoteFileSystemError::connection(QStringLiteral("EOF"));
            throw socketFailure(*m_control);
        }
        const QByteArray received = m_control->read(controlChunkSize);
        // Telnet's framing, as the protocol has it, until the server proved to read plain bytes:
        // then a 0xFF it sends is a name's.
        if (m_serverReadsTelnet == false)
            m_responseBuffer.append(received);
        else
            m_telnet.decode(received, m_responseBuffer);
    }
}

void FTPRemoteFileSystem::logResponse(const FTPReply& reply)
{
    if (m_quietMode) {
        qCDebug(ftpLog).noquote() << protocolName() << "(quiet)" << reply.code << reply.message;
        return;
    }
    // The starting value is what 5xx replies keep, as does any code outside the ranges tested
    // below.
    RemoteActivityLog::Level level = RemoteActivityLog::Level::error;
    if ((reply.code >= 100 && reply.code <= 199) || (reply.code >= 300 && reply.code <= 399))
        level = RemoteActivityLog::Level::info;
    else if (isPositiveCompletion(reply.code))
        level = RemoteActivityLog::Level::success;
    else if (reply.code >= 400 && reply.code <= 499)
        level = RemoteActivityLog::Level::warning;
    m_worker.message(QString::number(reply.code) + u' ' + reply.message, level);
}

// One command and one reply. A transfer command is answered twice, for example 150 and later 226,
// so its callers need a further readResponse() after the data; without it, later commands would
// read the reply to an earlier one.
FTPReply FTPRemoteFileSystem::exchange(const QString& command)
{
    sendCommand(command);
    return readResponse();
}

void FTPRemoteFileSystem::sendKeepalive()
{
    // Cleared first, even when there is no connection, so that the timer can queue the next pass.
    m_keepalivePending = false;
    if (!m_control)
        return;
    m_quietMode = true;
    try {
        // A failure is only logged. No reconnect starts from here; an operation that runs later
        // finds the loss for itself.
        exchange(QStringLiteral("NOOP"));
        qCDebug(ftpLog) << "FTP keepalive NOOP ok";
    } catch (const std::exception& error) {
        qCDebug(ftpLog).noquote() << "FTP keepalive NOOP failed:"
                                  << FTPErrorRules::textualDescription(error);
    }
    m_quietMode = false;
}

// Brings commands and replies back into step after a data connection failed, when it is unknown
// how many replies are still to come. NOOP serves as a marker: with 426 and 200 on their way, 426
// is absorbed and 200 ends the loop. Errors end it without an exception, so that the caller can
// throw the failure that led here.
void FTPRemoteFileSystem::drainControlResponses()
{
    if (!m_control)
        return;
    m_worker.message(QStringLiteral("Resynchronising the control connection…"),
                     RemoteActivityLog::Level::info);
    try {
        sendCommand(QStringLiteral("NOOP"));
    } catch (const std::exception&) {
        return;
    }
    const QDeadlineTimer deadline(m_options.drainDeadline);
    // Tested between replies only, so a readResponse() that has begun can run past the deadline by
    // its own timeout.
    while (!deadline.hasExpired()) {
        FTPReply reply;
        try {
            reply = readResponse();
        } catch (const std::exception&) {
            return;
        }
        if (reply.code == 200)
            return;
        AppLog::notice(LogCategory::remoteConnection, QStringLiteral("drain absorbed: ")
                                                          + QString::number(reply.code) + u' '
                                                          + reply.message);
    }
}

// ---- Data connections and listings ------------------------------------------------------------

QString FTPRemoteFileSystem::selectFolder(const QString& path)
{
    requireControl();
    // An empty path means the folder selected last, or "/" when none is known.
    QString target = path;
    if (target.isEmpty())
        target = m_currentDirectory.isEmpty() ? QStringLiteral("/") : m_currentDirectory;
    // Saves a CWD when the server is already there. That holds only as long as m_currentDirectory
    // is updated or cleared wherever a CWD is sent, as entryExistsInternal() does too.
    if (!m_currentDirectory.isEmpty() && m_currentDirectory == target)
        return target;
    const FTPReply reply = exchange(QStringLiteral("CWD ") + target);
    if (!isPositiveCompletion(reply.code))
        throw RemoteFileSystemError::other(QStringLiteral("CWD ") + target + QStringLiteral(": ")
                                           + reply.message);
    // Stored only after the server agreed, since a refused CWD leaves it in its former folder.
    m_currentDirectory = target;
    return target;
}

// Asks the server for a passive port and connects to it. The port serves the transfer command that
// follows, so this has to come before that command. For FTPS the socket is still unencrypted on
// return; finishDataHandshake() completes it. `report` decides how a failure is announced.
std::unique_ptr<QTcpSocket> FTPRemoteFileSystem::openDataConnection(DataFailureReport report)
{
    const FTPReply reply = exchange(QStringLiteral("PASV"));
    if (reply.code != 227)
        throw RemoteFileSystemError::other(QStringLiteral("PASV: ") + reply.message);
    const FTPPassiveAddress offered = FTPPassiveAddress::parse(reply.message);

    // Data always goes to the server we logged in to: an address from the reply could point the
    // transfer at any other machine.
    const QString controlHost = trimmedForConnection(m_host);
    // Taken from the live control socket and not from a second name lookup, since a name with
    // several addresses could resolve to another machine.
    const QHostAddress controlPeer = m_control->peerAddress();
    // Both branches only report. The connection below goes to controlPeer either way, and just the
    // port comes from the reply.
    if (FTPPassiveAddress::isPrivateOrUnspecified(offered.ip)) {
        m_worker.message(QStringLiteral("PASV IP=") + offered.ip
                             + QStringLiteral(" (NAT/private network/0.0.0.0) → control host ")
                             + controlHost + QStringLiteral(" used instead, port ")
                             + QString::number(offered.port),
                         RemoteActivityLog::Level::info);
    } else if (QHostAddress(offered.ip) != controlPeer) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("PASV offered ") + offered.ip
                           + QStringLiteral(", not the control peer; connecting to ")
                           + controlPeer.toString() + QStringLiteral(" instead"));
    }

    auto data = makeSocket();
    try {
        startConnection(*data, controlPeer.toString(), offered.port, false,
                        m_options.dataConnectTimeout);
    } catch (const std::exception& error) {
        data->abort();
        // Throws on both of its paths, so `data` is returned only when it is connected.
        failDataStart(error, report);
    }
    return data;
}

// Ends in dataChannelFailure on both paths, after the control connection has been drained. For
// commandListing no message is sent, because those listings are further tries during a deletion
// and not something the user asked for.
void FTPRemoteFileSystem::failDataStart(const std::exception& error, DataFailureReport report)
{
    if (report == DataFailureReport::commandListing) {
        drainControlResponses();
        throw RemoteFileSystemError::dataChannelFailure(FTPErrorRules::textualDescription(error));
    }
    const QString description = userFacingDescription(error);
    m_worker.message(QStringLiteral("Data connection failed: ") + description,
                     RemoteActivityLog::Level::error);
    drainControlResponses();
    throw RemoteFileSystemError::dataChannelFailure(description);
}

void FTPRemoteFileSystem::finishDataHandshake(QTcpSocket& data)
{
    // Implicit FTPS servers start TLS on a data connection only once the transfer command has
    // been accepted, so the handshake follows the preliminary reply.
    auto* ssl = qobject_cast<QSslSocket*>(&data);
    if (!ssl)
        return;
    // Offers the session ticket that makeSocket() put into the configuration, which is how the
    // data connection resumes the control connection's session.
    ssl->startClientEncryption();
    if (ssl->waitForEncrypted(toMs(m_options.dataConnectTimeout)))
        return;
    // The general socket text serves only when there is no handshake error, whose text names the
    // certificate problem itself.
    QString description = ssl->errorString();
    if (!ssl->sslHandshakeErrors().isEmpty())
        description = ssl->sslHandshakeErrors().first().errorString();
    throw FTPTransportError(ssl->error(), description);
}

// Runs one listing command and returns its raw bytes, in the order PASV, command, preliminary
// reply, TLS handshake, data, completion reply. The command names no path, so the caller must have
// selected the folder with selectFolder() first; `target` is used for the log alone.
QByteArray FTPRemoteFileSystem::readListing(const QString& command, const QString& target,
                                            DataFailureReport report)
{
    const std::unique_ptr<QTcpSocket> data = openDataConnection(report);
    FTPReply reply;
    try {
        // An exception here comes from the control connection itself, so draining it would not
        // help. It passes on unchanged, which lets withReconnectOnControlError() judge it.
        reply = exchange(command);
    } catch (...) {
        data->abort();
        throw;
    }
    // A refusal such as 550 is the final reply to the command. Nothing more is due, so the control
    // connection is in step without a drain.
    if (!isPreliminary(reply.code)) {
        data->abort();
        throw RemoteFileSystemError::other(command + QStringLiteral(": ") + reply.message);
    }

    const bool plain = report == DataFailureReport::plainListing;
    const std::chrono::milliseconds idleTimeout =
        plain ? m_options.listingIdleTimeout : m_options.replyTimeout;
    QByteArray bytes;
    qint64 lines = 0;
    const RemoteListingLimits& limits = m_options.listingLimits;
    try {
        finishDataHandshake(*data);
        readUntilClosed(*data, idleTimeout,
                        QStringLiteral("FTP LIST receive watchdog: %1s no data → cancel dataConn")
                            .arg(idleTimeout.count() / 1000),
                        [&](const QByteArray& chunk) {
                            bytes.append(chunk);
                            // Every entry takes a line, so lines bound the entries to come.
                            lines += chunk.count('\n');
                            // Tested after each chunk, so what is held goes past the limit by no
                            // more than the last chunk. The exception leaves through
                            // readUntilClosed() into the catch block below.
                            if (!limits.allows(lines, bytes.size()))
                                throw limits.exceeded();
                        });
    } catch (const std::exception& error) {
        data->abort();
        // Asking the limits again tells this case from a network failure. The exception then goes
        // on as it is and is not reported as a broken data connection.
        if (!limits.allows(lines, bytes.size())) {
            AppLog::error(LogCategory::remoteConnection,
                          protocolName() + QStringLiteral(" ") + command
                              + QStringLiteral(" stopped after %1 bytes in %2 lines of ")
                                    .arg(bytes.size())
                                    .arg(lines)
                              + FileNameBytes::displayed(target));
            drainControlResponses();
            throw;
        }
        const QString text = FTPErrorRules::textualDescription(error);
        if (plain) {
            AppLog::error(LogCategory::remoteConnection,
                          protocolName() + QStringLiteral(" LIST data channel failed: ") + text);
            m_worker.message(QStringLiteral("Data connection failed: ") + text
                                 + QStringLiteral(" — a firewall may block the passive port range"),
                             RemoteActivityLog::Level::error);
        }
        // Takes in whatever the server still says about the broken transfer, often a 426, which
        // the next command would otherwise read as its own reply.
        drainControlResponses();
        throw RemoteFileSystemError::dataChannelFailure(text);
    }
    // Closed before the completion reply is awaited, since a TLS server may wait for the client's
    // close before it goes on.
    data->abort();
    std::optional<FTPReply> done;
    try {
        done = readResponse();
    } catch (const std::exception&) {
        // A lost completion reply alone does not make the listing incomplete.
    }
    // A server that gives up part-way closes the data connection just as at the end; showing what
    // came would pass a part of the folder off as all of it.
    if (done && done->code >= 400)
        throw RemoteFileSystemError::other(command + QStringLiteral(": ") + done->message);
    qCDebug(ftpLog).noquote() << protocolName() << command << FileNameBytes::displayed(target)
                              << ":" << bytes.size() << "bytes";
    return bytes;
}

QList<RemoteFileEntry> FTPRemoteFileSystem::listDirectoryInternal(const QString& path)
{
    const QString target = selectFolder(path);
    const QByteArray bytes =
        readListing(QStringLiteral("LIST"), target, DataFailureReport::plainListing);
    // The entries are placed under `target`, the folder that was listed, because `path` may be
    // empty.
    return FTPListingParser::parseList(decodeListing(bytes), target);
}

QList<RemoteFileEntry> FTPRemoteFileSystem::listDirectoryInternalWithCommand(const QString& command,
                                                                             const QString& path)
{
    const QString target = selectFolder(path);
    const QByteArray bytes = readListing(command, target, DataFailureReport::commandListing);
    return FTPListingParser::parseList(decodeListing(bytes), target);
}

// NLST gives bare names, so even folders come back as files without a size. Deletion copes with
// that by treating an entry as a folder once DELE has been refused.
QList<RemoteFileEntry> FTPRemoteFileSystem::listNamesWithCommand(const QString& command,
                                                                 const QString& path)
{
    const QString target = selectFolder(path);
    const QByteArray bytes = readListing(command, target, DataFailureReport::commandListing);
    return FTPListingParser::parseNameList(decodeListing(bytes), target);
}

// Tries harder than a plain listing, because an entry that is missed here makes the RMD of its
// folder fail: LIST, "LIST -a", "NLST -a" and NLST, until one of them gives entries. A folder that
// is really empty costs all four. An error from the first LIST goes to the caller, while errors
// from the others count as empty.
QList<RemoteFileEntry> FTPRemoteFileSystem::listDirectoryForDeletion(const QString& path)
{
    QList<RemoteFileEntry> entries = listDirectoryInternal(path);
    if (!entries.isEmpty())
        return entries;
    // A server may refuse the "-a" option. That must not end the deletion, so an error leads on to
    // the next form.
    const auto orEmpty = [](const std::function<QList<RemoteFileEntry>()>& list) {
        try {
            return list();
        } catch (const std::exception&) {
            return QList<RemoteFileEntry>{};
        }
    };
    AppLog::notice(LogCategory::remoteConnection, QStringLiteral("LIST returned 0 entries for ")
                                                      + FileNameBytes::displayed(path)
                                                      + QStringLiteral(" — retrying with LIST -a"));
    entries =
        orEmpty([&] { return listDirectoryInternalWithCommand(QStringLiteral("LIST -a"), path); });
    if (!entries.isEmpty())
        return entries;
    AppLog::notice(LogCategory::remoteConnection, QStringLiteral("LIST -a also empty for ")
                                                      + FileNameBytes::displayed(path)
                                                      + QStringLiteral(" — falling back to NLST"));
    entries = orEmpty([&] { return listNamesWithCommand(QStringLiteral("NLST -a"), path); });
    if (!entries.isEmpty())
        return entries;
    return orEmpty([&] { return listNamesWithCommand(QStringLiteral("NLST"), path); });
}

// ---- Transfers --------------------------------------------------------------------------------

void FTPRemoteFileSystem::downloadFileInternal(const QString& remotePath, const QString& localPath,
                                               const RemoteByteProgress& progress)
{
    // Both checks come before any traffic, so a missing connection or an unusable name leaves
    // nothing to undo.
    requireControl();
    requireSingleLine(remotePath);
    qCInfo(ftpLog).noquote() << protocolName()
                             << "download:" << FileNameBytes::displayed(remotePath) << "→"
                             << FileNameBytes::displayed(localPath);

    m_quietMode = true;
    // Stays empty when the server does not answer SIZE with 213 or the text is not a number.
    // Progress then gets no total, and the byte count is not checked at the end.
    std::optional<qint64> total;
    try {
        const FTPReply sizeReply = exchange(QStringLiteral("SIZE ") + remotePath);
        if (sizeReply.code == 213)
            total = readSize(sizeReply.message);
    } catch (...) {
        // The flag is a member, so it has to be reset on this way out as well, or later commands
        // would run quietly.
        m_quietMode = false;
        throw;
    }
    m_quietMode = false;

    const std::unique_ptr<QTcpSocket> data = openDataConnection(DataFailureReport::transfer);
    StagedLocalFile file(localPath);
    // Opened before RETR is sent: if the local file cannot be created, the data socket is dropped
    // and no reply is outstanding.
    if (!file.open()) {
        data->abort();
        throw RemoteFileSystemError::other(file.errorString());
    }
    FTPReply reply;
    try {
        reply = exchange(QStringLiteral("RETR ") + remotePath);
    } catch (...) {
        file.discard();
        data->abort();
        throw;
    }
    if (!isPreliminary(reply.code)) {
        file.discard();
        data->abort();
        throw RemoteFileSystemError::other(QStringLiteral("RETR: ") + reply.message);
    }

    qint64 moved = 0;
    try {
        finishDataHandshake(*data);
        readUntilClosed(*data, m_options.downloadIdleTimeout,
                        QStringLiteral("FTP RETR receive watchdog: %1s no data → cancel dataConn")
                            .arg(m_options.downloadIdleTimeout.count() / 1000),
                        [&](const QByteArray& chunk) {
                            // Throwing from the callback ends the read, so a full disk stops the
                            // transfer at that chunk.
                            if (!file.write(chunk))
                                throw RemoteFileSystemError::other(file.errorString());
                            moved += chunk.size();
                            // Called on the thread that does the reading, so a slow callback slows
                            // the transfer down.
                            if (progress)
                                progress(moved, total);
                        });
    } catch (const std::exception& error) {
        file.discard();
        const QString text = FTPErrorRules::textualDescription(error);
        AppLog::error(LogCategory::remoteConnection,
                      protocolName() + QStringLiteral(" download failed: ")
                          + FileNameBytes::displayed(remotePath) + QStringLiteral(" — ") + text);
        m_worker.message(QStringLiteral("Data connection failed (RETR): ") + text,
                         RemoteActivityLog::Level::error);
        drainControlResponses();
        data->abort();
        throw RemoteFileSystemError::other(userFacingDescription(error));
    }
    data->abort();
    std::optional<FTPReply> done;
    try {
        done = readResponse();
    } catch (const std::exception&) {
        // A lost completion reply alone proves nothing; the byte count below still has to match.
    }
    // The data connection ends the same way whether the file is complete or the server gave up
    // part-way; only the completion reply and the announced size tell the two apart.
    if (done && done->code >= 400) {
        file.discard();
        m_worker.message(QStringLiteral("RETR: ") + QString::number(done->code) + u' '
                             + done->message,
                         RemoteActivityLog::Level::error);
        throw RemoteFileSystemError::other(QStringLiteral("RETR: ") + done->message);
    }
    // With 1000 bytes announced and 800 received, the staging file is dropped and an existing
    // target stays as it was. Without an announced size, only the completion reply can show that
    // the file was cut short.
    if (total && *total != moved) {
        file.discard();
        throw RemoteFileSystemError::other(
            QStringLiteral("RETR: received %1 of %2 bytes").arg(moved).arg(*total));
    }
    // The first moment at which the target changes; the error exits above leave it alone. After a
    // failed commit, the destructor of `file` removes the staging file.
    if (!file.commit())
        throw RemoteFileSystemError::other(file.commitError());
    qCInfo(ftpLog).noquote() << protocolName()
                             << "download done:" << FileNameBytes::displayed(remotePath) << moved
                             << "bytes";
}

void FTPRemoteFileSystem::uploadFileInternal(const QString& localPath, const QString& remotePath,
                                             const RemoteByteProgress& progress)
{
    // Success needs every byte of the file sent and no completion reply of 400 or above. If either
    // fails after the data phase, the remote file is deleted, but only if the server had said
    // before STOR that it did not exist.
    requireControl();
    requireSingleLine(remotePath);
    qCInfo(ftpLog).noquote() << protocolName() << "upload:" << FileNameBytes::displayed(localPath)
                             << "→" << FileNameBytes::displayed(remotePath);

    const std::unique_ptr<QFile> source = LocalUploadSource::open(localPath);
    QFile& file = *source;
    // Taken once before the transfer. Compared at the end with the bytes sent, it shows whether
    // the file grew or shrank in the meantime.
    const std::optional<qint64> total = file.size();
    // Some servers store an upload under a temporary name and keep the original when they refuse
    // it at the end; a failed upload may remove only a file it made itself.
    const bool targetIsNew = fileExists(remotePath) == false;

    const std::unique_ptr<QTcpSocket> data = openDataConnection(DataFailureReport::transfer);
    FTPReply reply;
    try {
        reply = exchange(QStringLiteral("STOR ") + remotePath);
    } catch (...) {
        data->abort();
        throw;
    }
    if (!isPreliminary(reply.code)) {
        data->abort();
        throw RemoteFileSystemError::other(QStringLiteral("STOR: ") + reply.message);
    }

    qint64 moved = 0;
    try {
        finishDataHandshake(*data);
        for (;;) {
            // Asked before each chunk, so a cancel takes effect after at most one more 256 KiB
            // piece and the wait to hand it over.
            if (m_callerCancelled && m_callerCancelled())
                throw FileTransferError::cancelled();
            const QByteArray chunk = file.read(uploadChunkSize);
            // An empty read can mean the end of the file or an error, and only file.error() tells
            // which.
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError)
                    throw RemoteFileSystemError::other(file.errorString());
                // Writes nothing new. With no pending bytes allowed, it waits for the up to 1 MiB
                // that the window left with the socket, before the connection is closed.
                writeAll(*data, {}, m_options.replyTimeout);
                break;
            }
            writeAll(*data, chunk, m_options.replyTimeout, uploadWindow);
            // Counts bytes handed to the socket. Up to the size of the window may still be waiting
            // there, so progress runs a little ahead of the network.
            moved += chunk.size();
            if (progress)
                progress(moved, total);
        }
        // Has to come before the completion reply is read, because the server sends that only
        // after it has seen the end of the data.
        closeUploadConnection(*data, m_options.replyTimeout);
    } catch (const std::exception& error) {
        drainControlResponses();
        const QString description = userFacingDescription(error);
        m_worker.message(QStringLiteral("STOR data transfer failed: ") + description,
                         RemoteActivityLog::Level::error);
        data->abort();
        // A cancel keeps its type, so that callers can tell it from a failure; anything else
        // becomes a RemoteFileSystemError.
        if (dynamic_cast<const FileTransferError*>(&error))
            throw;
        throw RemoteFileSystemError::other(QStringLiteral("STOR data: ") + description);
    }
    data->abort();
    std::optional<FTPReply> done;
    try {
        done = readResponse();
    } catch (const std::exception&) {
        // The data is on its way; a missing reply alone is not worth failing the transfer for.
    }
    // A missing reply does not count as refused, so the byte count alone decides then.
    const bool refused = done && done->code >= 400;
    if (refused || (total && *total != moved)) {
        // What the server kept is a truncated copy that would pass for the file.
        const QString reason = refused ? done->message
                                       : QStringLiteral("sent %1 of %2 bytes; the local file "
                                                        "changed during the upload")
                                             .arg(moved)
                                             .arg(*total);
        if (targetIsNew)
            removeRemnant(remotePath);
        else
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("FTP upload of ") + FileNameBytes::displayed(remotePath)
                               + QStringLiteral(" failed; the file that was there before is left "
                                                "as the server keeps it"));
        throw RemoteFileSystemError::other(QStringLiteral("STOR: ") + reason);
    }
    qCInfo(ftpLog).noquote() << protocolName()
                             << "upload done:" << FileNameBytes::displayed(remotePath) << moved
                             << "bytes";
}

// ---- File operations --------------------------------------------------------------------------

void FTPRemoteFileSystem::removeRemnant(const QString& remotePath)
{
    // Runs while another error is about to be thrown, so its own failures are logged and must not
    // take that error's place.
    try {
        const FTPReply reply = exchange(QStringLiteral("DELE ") + remotePath);
        if (!isPositiveCompletion(reply.code))
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("FTP could not remove the incomplete upload ")
                               + FileNameBytes::displayed(remotePath) + QStringLiteral(": ")
                               + reply.message);
    } catch (const std::exception& error) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("FTP could not remove the incomplete upload ")
                           + FileNameBytes::displayed(remotePath) + QStringLiteral(": ")
                           + FTPErrorRules::textualDescription(error));
    }
}

// Gives true, false, or nullopt when neither command brought a clear answer. Callers compare with
// `== false` or `!= true`, so that "unknown" falls on the cautious side: uploadFileInternal() then
// deletes nothing, and renameReplacingInternal() does not replace the target.
std::optional<bool> FTPRemoteFileSystem::fileExists(const QString& path)
{
    m_quietMode = true;
    // Sets false and not the former value, so a call from within a quiet section would end that
    // section early.
    const auto quietOff = qScopeGuard([this] { m_quietMode = false; });
    // MDTM is sent only when SIZE gives neither 213 nor 550, for example a 502 from a server that
    // does not know SIZE.
    for (const QString& command : {QStringLiteral("SIZE "), QStringLiteral("MDTM ")}) {
        const int code = exchange(command + path).code;
        if (code == 213)
            return true;
        // 550: no such file. Anything else (not implemented, busy) says nothing about the file.
        if (code == 550)
            return false;
    }
    return std::nullopt;
}

// SIZE and MDTM find files; CWD then finds a folder that can be entered. A 550 from SIZE does not
// settle it here as it does in fileExists(), because a server may give that answer for a folder
// too.
bool FTPRemoteFileSystem::entryExistsInternal(const QString& path)
{
    requireControl();
    requireSingleLine(path);
    m_quietMode = true;
    const auto quietOff = qScopeGuard([this] { m_quietMode = false; });

    if (exchange(QStringLiteral("SIZE ") + path).code == 213)
        return true;
    if (exchange(QStringLiteral("MDTM ") + path).code == 213)
        return true;
    const QString saved = m_currentDirectory;
    if (!isPositiveCompletion(exchange(QStringLiteral("CWD ") + path).code))
        return false;
    // The probe has really moved the server, so the member follows at once and is corrected when
    // the way back succeeds.
    m_currentDirectory = path;
    try {
        // With no known folder the server is sent to "/", and m_currentDirectory becomes empty
        // again, so the next selectFolder() sends a CWD whatever its path.
        const QString back = saved.isEmpty() ? QStringLiteral("/") : saved;
        const FTPReply restore = exchange(QStringLiteral("CWD ") + back);
        if (isPositiveCompletion(restore.code)) {
            m_currentDirectory = saved;
        } else {
            // Empty stands for "unknown": the next selectFolder() sends its CWD instead of relying
            // on a folder the server may not be in.
            m_currentDirectory.clear();
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("entryExists: CWD restore returned ")
                               + QString::number(restore.code)
                               + QStringLiteral(" — currentDirectory invalidated"));
        }
    } catch (const std::exception&) {
        m_currentDirectory.clear();
        AppLog::notice(
            LogCategory::remoteConnection,
            QStringLiteral("entryExists: CWD restore threw — currentDirectory invalidated"));
    }
    // Also reached when the way back failed, since the first CWD has already proved that the entry
    // exists.
    return true;
}

// Finds out what `path` is by trying: DELE for a file, RMD for an empty folder, then the recursive
// walk. Any other refusal, such as for a missing path or missing rights, leads into the walk as
// well, and the walk's error is then the one the caller sees.
void FTPRemoteFileSystem::deleteFileInternal(const QString& path)
{
    requireControl();
    requireSingleLine(path);
    if (isPositiveCompletion(exchange(QStringLiteral("DELE ") + path).code))
        return;
    if (isPositiveCompletion(exchange(QStringLiteral("RMD ") + path).code))
        return;
    qCInfo(ftpLog).noquote() << protocolName()
                             << "recursive delete:" << FileNameBytes::displayed(path);
    deleteDirectoryRecursivelyInternal(path, 0);
}

// Deletes the contents first and the folder last, as servers commonly refuse RMD for a folder that
// is not empty. An exception stops the whole walk, and what was deleted up to then stays deleted.
void FTPRemoteFileSystem::deleteDirectoryRecursivelyInternal(const QString& path, int depth)
{
    // The first call has depth 0, so with a maximum of 100 a folder at depth 101 throws. The bound
    // also ends a walk that a link back to a parent folder would otherwise keep going.
    if (depth > m_options.maxDeleteDepth)
        throw RemoteFileSystemError::other(QStringLiteral("RMD ") + path
                                           + QStringLiteral(": folder tree too deep"));
    // The listing is complete, completion reply included, before the first deletion, so the loop
    // body is free to use the control connection and to select other folders.
    for (const RemoteFileEntry& entry : listDirectoryForDeletion(path)) {
        if (entry.isDirectory) {
            deleteDirectoryRecursivelyInternal(entry.path, depth + 1);
            continue;
        }
        const FTPReply reply = exchange(QStringLiteral("DELE ") + entry.path);
        if (!isPositiveCompletion(reply.code)) {
            qCDebug(ftpLog).noquote()
                << "DELE" << entry.path << "failed (" << reply.code << ") — retrying as directory";
            // An entry from NLST is marked as a file even if it is a folder, so a refused DELE is
            // followed by a try as a folder. If it was a file after all, the CWD inside fails and
            // that error is thrown.
            deleteDirectoryRecursivelyInternal(entry.path, depth + 1);
        }
    }
    if (isPositiveCompletion(exchange(QStringLiteral("RMD ") + path).code))
        return;

    AppLog::notice(LogCategory::remoteConnection,
                   QStringLiteral("RMD ") + FileNameBytes::displayed(path)
                       + QStringLiteral(" still failed after recursion — retrying with LIST -a"));
    // A second round for entries that the first listing left out, such as names starting with a
    // dot. Unlike in listDirectoryForDeletion(), a listing that fails here is thrown.
    for (const RemoteFileEntry& entry :
         listDirectoryInternalWithCommand(QStringLiteral("LIST -a"), path)) {
        // The reply to DELE is not looked at: an entry that stays shows in the final RMD below,
        // whose refusal is thrown.
        if (entry.isDirectory)
            deleteDirectoryRecursivelyInternal(entry.path, depth + 1);
        else
            exchange(QStringLiteral("DELE ") + entry.path);
    }
    const FTPReply reply = exchange(QStringLiteral("RMD ") + path);
    if (!isPositiveCompletion(reply.code))
        throw RemoteFileSystemError::other(QStringLiteral("RMD ") + path + QStringLiteral(": ")
                                           + reply.message);
}

void FTPRemoteFileSystem::createDirectoryInternal(const QString& path)
{
    requireControl();
    requireSingleLine(path);
    qCInfo(ftpLog).noquote() << protocolName() << "MKD:" << FileNameBytes::displayed(path);
    const FTPReply reply = exchange(QStringLiteral("MKD ") + path);
    // A folder that already exists is not treated as success; the server's refusal is thrown like
    // any other.
    if (isPositiveCompletion(reply.code))
        return;
    AppLog::error(LogCategory::remoteConnection, protocolName() + QStringLiteral(" MKD failed: ")
                                                     + QString::number(reply.code) + u' '
                                                     + reply.message);
    throw RemoteFileSystemError::other(QStringLiteral("MKD: ") + reply.message);
}

void FTPRemoteFileSystem::renameInternal(const QString& from, const QString& to)
{
    requireControl();
    requireSingleLine(from);
    // Both names are checked before RNFR goes out, so an unusable target name cannot leave the
    // server waiting for an RNTO.
    requireSingleLine(to);
    qCInfo(ftpLog).noquote() << protocolName() << "RNFR/RNTO:" << FileNameBytes::displayed(from)
                             << "→" << FileNameBytes::displayed(to);
    // A rename takes two commands: RNFR names the source and has to be answered with 350, and RNTO
    // must follow directly.
    const FTPReply fromReply = exchange(QStringLiteral("RNFR ") + from);
    if (fromReply.code != 350) {
        AppLog::error(LogCategory::remoteConnection,
                      protocolName() + QStringLiteral(" RNFR failed: ")
                          + QString::number(fromReply.code) + u' ' + fromReply.message);
        throw RemoteFileSystemError::other(QStringLiteral("RNFR: ") + fromReply.message);
    }
    const FTPReply toReply = exchange(QStringLiteral("RNTO ") + to);
    if (isPositiveCompletion(toReply.code))
        return;
    AppLog::error(LogCategory::remoteConnection, protocolName() + QStringLiteral(" RNTO failed: ")
                                                     + QString::number(toReply.code) + u' '
                                                     + toReply.message);
    // renameReplacingInternal() recognises this failure by its "RNTO: " prefix, so the two texts
    // have to change together.
    throw RemoteFileSystemError::other(QStringLiteral("RNTO: ") + toReply.message);
}

// Tries the plain rename first, since a server may replace the target by itself. The target is
// deleted only after RNTO was refused and the server confirmed that a file is there; the rename is
// then sent once more, and its error goes to the caller.
void FTPRemoteFileSystem::renameReplacingInternal(const QString& from, const QString& to)
{
    try {
        renameInternal(from, to);
        return;
    } catch (const RemoteFileSystemError& error) {
        // Only a refused RNTO onto a file that is there earns a second try; anything else stands.
        if (!error.message().startsWith(QStringLiteral("RNTO: ")) || fileExists(to) != true)
            throw;
    }
    const FTPReply removed = exchange(QStringLiteral("DELE ") + to);
    if (!isPositiveCompletion(removed.code))
        throw RemoteFileSystemError::other(QStringLiteral("DELE: ") + removed.message);
    renameInternal(from, to);
}

// 213 gives the size and 550 throws. Any other code, such as 502 from a server without SIZE, gives
// nullopt for "unknown", as does a 213 whose text is not a plain number.
std::optional<qint64> FTPRemoteFileSystem::fileSizeInternal(const QString& path)
{
    requireControl();
    requireSingleLine(path);
    m_quietMode = true;
    const auto quietOff = qScopeGuard([this] { m_quietMode = false; });
    const FTPReply reply = exchange(QStringLiteral("SIZE ") + path);
    if (reply.code == 213)
        return readSize(reply.message);
    if (reply.code == 550)
        throw RemoteFileSystemError::other(QStringLiteral("SIZE: ") + reply.message);
    return std::nullopt;
}
