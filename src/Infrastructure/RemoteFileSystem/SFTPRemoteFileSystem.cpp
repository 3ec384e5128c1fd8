#include "Infrastructure/RemoteFileSystem/SFTPRemoteFileSystem.h"

#include "Domain/Models/FileTransferError.h"
#include "Domain/Models/RemoteFileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/WriteBehindSaveFile.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/RemoteFileSystem/LocalUploadSource.h"
#include "Infrastructure/RemoteFileSystem/RemoteHostText.h"
#include "Infrastructure/RemoteFileSystem/RemoteListingOrder.h"
#include "Infrastructure/RemoteFileSystem/SFTPFailure.h"
#include "Infrastructure/RemoteFileSystem/SFTPListingEntry.h"
#include "Infrastructure/RemoteFileSystem/SFTPRawRequests.h"
#include "Infrastructure/RemoteFileSystem/TOFUHostKeyValidator.h"

#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>

#include <deque>
#include <map>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(remoteLog, "co.quenby.Tessaplume.RemoteConnection")

// Downloads keep this many reads of readSize in flight, so the link never idles for a round trip.
constexpr int readsInFlight = 32;
constexpr uint32_t readSize = 65536;
// Servers that answer less than asked get requests of their answer's size, but never smaller.
constexpr uint32_t minimumReadSize = 16384;
// Uploads keep this many writes in flight, each of the largest size the server announces through
// "limits@openssh.com" (at most largestWriteSize); servers that announce nothing get the size
// every server here has taken so far.
constexpr int writesInFlight = 32;
constexpr qint64 largestWriteSize = 255 * 1024;
constexpr qint64 defaultWriteSize = 128 * 1024;
// Where libssh would read or write known-hosts files: nowhere. Trust is our store's alone.
constexpr const char* noKnownHostsFile = "/dev/null";

QString sessionErrorText(ssh_session session)
{
    return QString::fromUtf8(ssh_get_error(session));
}

// The failure of the last request on `sftp`, told apart as the client needs it.
SFTPFailure lastFailure(sftp_session sftp)
{
    ssh_session session = sftp->session;
    QString text = sessionErrorText(session);
    const bool closed = !ssh_is_connected(session)
                        || (ssh_get_status(session) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0
                        || ssh_channel_is_closed(sftp->channel) != 0;
    if (closed)
        return SFTPFailure::connectionClosed(text);
    const int code = sftp_get_error(sftp);
    if (code != SSH_FX_OK) {
        // libssh prefixes the server's status message with its own words.
        static const QString serverPrefix = QStringLiteral("SFTP server: ");
        if (text.startsWith(serverPrefix))
            text = text.mid(serverPrefix.size());
        return SFTPFailure::statusReply(code, text);
    }
    return SFTPFailure::library(text);
}

// What a failed file operation throws: our own errors and closed channels unchanged (the
// reconnect wrapper must still recognise the latter), anything else as `other`.
[[noreturn]] void throwMapped(const std::exception& error)
{
    if (const auto* remote = dynamic_cast<const RemoteFileSystemError*>(&error))
        throw *remote;
    if (const auto* transfer = dynamic_cast<const FileTransferError*>(&error))
        throw *transfer;
    if (const auto* failure = dynamic_cast<const SFTPFailure*>(&error);
        failure && SFTPFailure::isChannelClosed(*failure))
        throw *failure;
    throw RemoteFileSystemError::other(SFTPFailure::diagnosticMessage(error));
}

RemoteFileSystemError mapClientError(const QString& description)
{
    const QString lower = description.toLower();
    if (lower.contains(QLatin1String("auth")) || lower.contains(QLatin1String("password")))
        return RemoteFileSystemError::authentication();
    return RemoteFileSystemError::connection(description);
}

struct AttributesDeleter {
    void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using Attributes = std::unique_ptr<sftp_attributes_struct, AttributesDeleter>;

struct RemoteFileCloser {
    void operator()(sftp_file file) const { sftp_close(file); }
};
using RemoteFile = std::unique_ptr<sftp_file_struct, RemoteFileCloser>;

} // namespace

template <typename Operation>
auto SFTPRemoteFileSystem::withReconnectOnChannelError(Operation operation)
    -> decltype(operation(Channel{}))
{
    try {
        return operation(requireChannel());
    } catch (const SFTPFailure& failure) {
        if (!SFTPFailure::isChannelClosed(failure))
            throw;
        AppLog::notice(LogCategory::remoteConnection, QStringLiteral("SFTP channel closed (")
                                                          + failure.description()
                                                          + QStringLiteral("); reconnecting…"));
    }
    QThread::msleep(quint64(m_reconnectPause.count()));
    tearDown();
    reconnectAfterLoss();
    try {
        return operation(requireChannel());
    } catch (const RemoteFileSystemError&) {
        throw;
    } catch (const FileTransferError&) {
        throw;
    } catch (const std::exception& error) {
        throw RemoteFileSystemError::other(SFTPFailure::diagnosticMessage(error));
    }
}

SFTPRemoteFileSystem::SFTPRemoteFileSystem(const QString& host, qint64 port,
                                           const QString& username, const QString& password,
                                           RemoteServerMessageHandler onServerMessage,
                                           std::shared_ptr<HostKeyStore> hostKeys)
    : m_host(host)
    , m_port(port)
    , m_username(username)
    , m_password(password)
    , m_hostKeys(std::move(hostKeys))
    , m_worker(QStringLiteral("sftp"), std::move(onServerMessage))
{
}

SFTPRemoteFileSystem::~SFTPRemoteFileSystem()
{
    m_worker.run([this] { tearDown(); });
    m_worker.drain();
}

QFuture<void> SFTPRemoteFileSystem::connect()
{
    return m_worker.run([this] {
        connectNow();
        m_wantsConnection = true;
    });
}

QFuture<void> SFTPRemoteFileSystem::disconnect()
{
    return m_worker.run([this] {
        m_wantsConnection = false;
        tearDown();
    });
}

QFuture<QList<RemoteFileEntry>> SFTPRemoteFileSystem::listDirectory(const QString& path)
{
    return m_worker.run([this, path] {
        return withReconnectOnChannelError(
            [&](Channel sftp) { return listDirectoryInternal(sftp, path); });
    });
}

QFuture<QString> SFTPRemoteFileSystem::homeDirectory()
{
    return m_worker.run([this] {
        char* resolved = sftp_canonicalize_path(requireChannel(), ".");
        if (!resolved)
            return QStringLiteral("/");
        const QString home = FileNameBytes::toText(resolved);
        ssh_string_free_char(resolved);
        return home;
    });
}

QFuture<void> SFTPRemoteFileSystem::downloadFile(const QString& remotePath, const QUrl& localUrl,
                                                 RemoteByteProgress progress)
{
    const QString localPath = FileNameBytes::localPath(localUrl);
    return m_worker.runCancellable<void>([this, remotePath, localPath,
                                          progress](const CancelCheck& cancelled) {
        withReconnectOnChannelError([&](Channel sftp) {
            downloadFileInternal(sftp, remotePath, localPath, progress, cancelled);
        });
    });
}

QFuture<void> SFTPRemoteFileSystem::uploadFile(const QUrl& localUrl, const QString& remotePath,
                                               RemoteByteProgress progress)
{
    const QString localPath = FileNameBytes::localPath(localUrl);
    return m_worker.runCancellable<void>([this, remotePath, localPath,
                                          progress](const CancelCheck& cancelled) {
        withReconnectOnChannelError([&](Channel sftp) {
            uploadFileInternal(sftp, localPath, remotePath, progress, cancelled);
        });
    });
}

QFuture<bool> SFTPRemoteFileSystem::entryExists(const QString& path)
{
    return m_worker.run([this, path] {
        const Attributes attributes(
            sftp_stat(requireChannel(), FileNameBytes::fromText(path).constData()));
        return attributes != nullptr;
    });
}

QFuture<std::optional<qint64>> SFTPRemoteFileSystem::fileSize(const QString& path)
{
    return m_worker.run([this, path] {
        return withReconnectOnChannelError([&](Channel sftp) -> std::optional<qint64> {
            const Attributes attributes(sftp_stat(sftp, FileNameBytes::fromText(path).constData()));
            if (!attributes)
                throwMapped(lastFailure(sftp));
            if (!(attributes->flags & SSH_FILEXFER_ATTR_SIZE)
                || attributes->size > quint64(std::numeric_limits<qint64>::max()))
                return std::nullopt;
            return qint64(attributes->size);
        });
    });
}

QFuture<void> SFTPRemoteFileSystem::deleteFile(const QString& path)
{
    return m_worker.run([this, path] {
        withReconnectOnChannelError([&](Channel sftp) { deleteFileInternal(sftp, path); });
    });
}

QFuture<void> SFTPRemoteFileSystem::createDirectory(const QString& path)
{
    return m_worker.run([this, path] {
        withReconnectOnChannelError([&](Channel sftp) { createDirectoryInternal(sftp, path); });
    });
}

QFuture<void> SFTPRemoteFileSystem::rename(const QString& from, const QString& to)
{
    return m_worker.run([this, from, to] {
        withReconnectOnChannelError([&](Channel sftp) { renameInternal(sftp, from, to); });
    });
}

QFuture<void> SFTPRemoteFileSystem::renameReplacing(const QString& from, const QString& to)
{
    return m_worker.run([this, from, to] {
        withReconnectOnChannelError(
            [&](Channel sftp) { renameReplacingInternal(sftp, from, to); });
    });
}

SFTPRemoteFileSystem::Channel SFTPRemoteFileSystem::requireChannel()
{
    if (!m_sftp && m_wantsConnection)
        reconnectAfterLoss();
    if (!m_sftp)
        throw RemoteFileSystemError::connection(QStringLiteral("not connected"));
    return m_sftp;
}

void SFTPRemoteFileSystem::reconnectAfterLoss()
{
    // A server that is down refuses at once: without a bound every request of a batch's retries
    // would knock, and a slow one would hold each request for the connect timeout.
    const auto now = std::chrono::steady_clock::now();
    if (m_lastConnectError && m_lastAttempt && now - *m_lastAttempt < m_reconnectInterval)
        std::rethrow_exception(m_lastConnectError);
    m_lastAttempt = now;
    try {
        connectNow();
        m_lastConnectError = nullptr;
    } catch (...) {
        m_lastConnectError = std::current_exception();
        throw;
    }
}

void SFTPRemoteFileSystem::connectNow()
{
    if (m_sftp)
        return;
    const QString host = RemoteHostText::trimmed(m_host);
    const QString user = RemoteHostText::trimmed(m_username);
    const QString port = QString::number(m_port);
    qCInfo(remoteLog).noquote() << QStringLiteral(
                                       "SFTP connect → host=[%1] (len=%2) port=%3 user=[%4]")
                                       .arg(host)
                                       .arg(host.size())
                                       .arg(port, user);
    m_worker.message(QStringLiteral("SSH connecting → ") + host + QLatin1Char(':') + port
                         + QStringLiteral(" (user=") + user + QLatin1Char(')'),
                     RemoteActivityLog::Level::info);

    TOFUHostKeyValidator validator(host, int(m_port), m_hostKeys, m_askHostKey);
    std::unique_ptr<ssh_session_struct, void (*)(ssh_session)> session(ssh_new(),
                                                                       [](ssh_session s) {
                                                                           ssh_disconnect(s);
                                                                           ssh_free(s);
                                                                       });
    const QByteArray hostBytes = host.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    unsigned int portNumber = unsigned(m_port);
    long timeoutSeconds = 30;
    bool processConfig = false;
    // One request at a time: without this every small packet waits for the peer's delayed ACK.
    int noDelay = 1;
    const bool configured =
        session && ssh_options_set(session.get(), SSH_OPTIONS_HOST, hostBytes.constData()) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_PORT, &portNumber) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_USER, userBytes.constData()) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_TIMEOUT, &timeoutSeconds) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_PROCESS_CONFIG, &processConfig) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_NODELAY, &noDelay) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_KNOWNHOSTS, noKnownHostsFile) == 0
        && ssh_options_set(session.get(), SSH_OPTIONS_GLOBAL_KNOWNHOSTS, noKnownHostsFile) == 0;

    const auto failUnreachable = [&](const QString& type, const QString& detail) {
        throwIfHostKeyMismatch(validator, host);
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP connect failed: type=") + type + QStringLiteral(" host=")
                          + m_host + QLatin1Char(':') + port + QStringLiteral(" detail=") + detail
                          + QStringLiteral(" localized=") + detail);
        m_worker.message(QStringLiteral("SFTP connection failed: type=") + type
                             + QStringLiteral(" detail=") + detail,
                         RemoteActivityLog::Level::error);
        throw RemoteFileSystemError::serverUnreachable(host, int(m_port), QStringLiteral("SFTP"));
    };
    const auto failClient = [&](const QString& type, const QString& detail) {
        throwIfHostKeyMismatch(validator, host);
        AppLog::error(LogCategory::remoteConnection, QStringLiteral("SFTP SSHClientError: type=")
                                                         + type + QStringLiteral(" detail=")
                                                         + detail);
        m_worker.message(QStringLiteral("SSH error: ") + detail, RemoteActivityLog::Level::error);
        throw mapClientError(detail);
    };

    if (!configured)
        failUnreachable(QStringLiteral("SSHOptions"), session ? sessionErrorText(session.get())
                                                              : QStringLiteral("out of memory"));
    if (ssh_connect(session.get()) != SSH_OK)
        failUnreachable(QStringLiteral("SSHConnect"), sessionErrorText(session.get()));

    // The key exchange is done and nothing of the user's has been sent yet: decide trust now.
    ssh_key serverKey = nullptr;
    char* blobBase64 = nullptr;
    // libssh 0.10 exports the key's wire encoding only as Base64.
    if (ssh_get_server_publickey(session.get(), &serverKey) != SSH_OK
        || ssh_pki_export_pubkey_base64(serverKey, &blobBase64) != SSH_OK) {
        ssh_key_free(serverKey);
        failUnreachable(QStringLiteral("SSHHostKey"), sessionErrorText(session.get()));
    }
    const QByteArray keyBlob = QByteArray::fromBase64(QByteArray(blobBase64));
    ssh_string_free_char(blobBase64);
    ssh_key_free(serverKey);
    if (!validator.check(keyBlob)) {
        throwIfHostKeyMismatch(validator, host);
        throwIfTrustStoreUnreadable(validator);
        throwIfUntrusted(validator, host);
    }
    if (const auto outcome = validator.outcome()) {
        if (outcome->kind == TOFUHostKeyValidator::Outcome::Kind::firstUse) {
            m_worker.message(QStringLiteral("Host key added to the trusted keys: ")
                                 + outcome->presented,
                             RemoteActivityLog::Level::warning);
            AppLog::notice(LogCategory::remoteConnection,
                           QStringLiteral("SFTP host key pinned (TOFU): ") + host + QLatin1Char(':')
                               + port + QLatin1Char(' ') + outcome->presented);
        } else if (outcome->kind == TOFUHostKeyValidator::Outcome::Kind::match) {
            m_worker.message(QStringLiteral("Host key matches: ") + outcome->presented,
                             RemoteActivityLog::Level::info);
        }
    }

    const QByteArray password = m_password.toUtf8();
    const int auth = ssh_userauth_password(session.get(), nullptr, password.constData());
    if (auth == SSH_AUTH_DENIED || auth == SSH_AUTH_PARTIAL)
        failClient(QStringLiteral("SSHAuthentication"),
                   QStringLiteral("All authentication options failed"));
    if (auth != SSH_AUTH_SUCCESS)
        failClient(QStringLiteral("SSHAuthentication"), sessionErrorText(session.get()));
    m_worker.message(QStringLiteral("SSH session established — signed in"),
                     RemoteActivityLog::Level::success);

    sftp_session sftp = sftp_new(session.get());
    if (!sftp)
        failClient(QStringLiteral("SSHChannel"),
                   QStringLiteral("Channel creation failed: ") + sessionErrorText(session.get()));
    if (sftp_init(sftp) != SSH_OK) {
        const QString detail = QStringLiteral("Channel creation failed: SFTP subsystem: ")
                               + sessionErrorText(session.get());
        sftp_free(sftp);
        failClient(QStringLiteral("SSHChannel"), detail);
    }
    m_writeSize = defaultWriteSize;
    try {
        if (const auto limits = SFTPRawRequests(sftp).limits(); limits && limits->maxWriteLength)
            m_writeSize = qint64(std::min<quint64>(limits->maxWriteLength, largestWriteSize));
    } catch (const std::exception& error) {
        AppLog::notice(LogCategory::remoteConnection,
                       QStringLiteral("SFTP limits unknown: ") + SFTPFailure::diagnosticMessage(error));
    }
    m_worker.message(QStringLiteral("SFTP subsystem opened"), RemoteActivityLog::Level::success);
    m_client = session.release();
    m_sftp = sftp;
    qCInfo(remoteLog).noquote() << QStringLiteral("SFTP connected: %1:%2").arg(m_host, port);
}

void SFTPRemoteFileSystem::throwIfHostKeyMismatch(const TOFUHostKeyValidator& validator,
                                                  const QString& host) const
{
    const auto outcome = validator.outcome();
    if (!outcome || outcome->kind != TOFUHostKeyValidator::Outcome::Kind::mismatch)
        return;
    AppLog::error(LogCategory::remoteConnection,
                  QStringLiteral("SFTP host key MISMATCH: ") + host + QLatin1Char(':')
                      + QString::number(m_port) + QStringLiteral(" stored=") + outcome->stored
                      + QStringLiteral(" presented=") + outcome->presented
                      + QStringLiteral(" — connection blocked"));
    m_worker.message(QStringLiteral("Host key mismatch — connection refused. Stored key: ")
                         + outcome->stored + QStringLiteral(" / server offered: ")
                         + outcome->presented,
                     RemoteActivityLog::Level::error);
    throw RemoteFileSystemError::hostKeyMismatch(host, int(m_port), outcome->stored,
                                                 outcome->presented);
}

void SFTPRemoteFileSystem::throwIfTrustStoreUnreadable(const TOFUHostKeyValidator& validator) const
{
    const auto outcome = validator.outcome();
    if (!outcome || outcome->kind != TOFUHostKeyValidator::Outcome::Kind::storeUnreadable)
        return;
    const RemoteFileSystemError error = RemoteFileSystemError::other(
        L10n::format(QStringLiteral("remote.sftp.error.trust_store_unreadable %@ %@"),
                     {m_hostKeys->filePath(), outcome->problem}));
    AppLog::error(LogCategory::remoteConnection,
                  QStringLiteral("SFTP connect refused: host-key trust file unreadable: ")
                      + m_hostKeys->filePath() + QStringLiteral(" — ") + outcome->problem);
    m_worker.message(error.description(), RemoteActivityLog::Level::error);
    throw error;
}

void SFTPRemoteFileSystem::throwIfUntrusted(const TOFUHostKeyValidator& validator,
                                            const QString& host) const
{
    const auto outcome = validator.outcome();
    if (!outcome || outcome->kind != TOFUHostKeyValidator::Outcome::Kind::untrusted)
        return;
    const RemoteFileSystemError error = RemoteFileSystemError::other(L10n::format(
        QStringLiteral("remote.sftp.error.host_key_untrusted %@ %@ %@"),
        {host + QLatin1Char(':') + QString::number(m_port), outcome->keyType, outcome->presented}));
    AppLog::notice(LogCategory::remoteConnection,
                   QStringLiteral("SFTP connect refused: unknown host key not trusted: ") + host
                       + QLatin1Char(':') + QString::number(m_port) + QLatin1Char(' ')
                       + outcome->keyType + QLatin1Char(' ') + outcome->presented);
    m_worker.message(error.description(), RemoteActivityLog::Level::error);
    throw error;
}

void SFTPRemoteFileSystem::tearDown()
{
    if (m_sftp)
        sftp_free(m_sftp);
    if (m_client) {
        ssh_disconnect(m_client);
        ssh_free(m_client);
    }
    m_sftp = nullptr;
    m_client = nullptr;
}

QList<RemoteFileEntry> SFTPRemoteFileSystem::listDirectoryInternal(Channel sftp,
                                                                   const QString& path) const
{
    const QString folder = path.isEmpty() ? QStringLiteral(".") : path;
    QList<RemoteFileEntry> entries;
    try {
        sftp_dir directory = sftp_opendir(sftp, FileNameBytes::fromText(folder).constData());
        if (!directory)
            throw lastFailure(sftp);
        while (const Attributes attributes{sftp_readdir(sftp, directory)}) {
            if (std::optional<RemoteFileEntry> entry = SFTPListingEntry::from(folder, *attributes))
                entries.append(std::move(*entry));
        }
        const bool complete = sftp_dir_eof(directory) != 0;
        const SFTPFailure failure = complete ? SFTPFailure::library({}) : lastFailure(sftp);
        sftp_closedir(directory);
        if (!complete)
            throw failure;
    } catch (const std::exception& error) {
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP listDirectory failed: ")
                          + FileNameBytes::displayed(folder) + QStringLiteral(" — ")
                          + SFTPFailure::diagnosticMessage(error) + QStringLiteral(" — raw=")
                          + QString::fromUtf8(error.what()));
        throwMapped(error);
    }
    RemoteListingOrder::sortStandard(entries);
    return entries;
}

void SFTPRemoteFileSystem::downloadFileInternal(Channel sftp, const QString& remotePath,
                                                const QString& localPath,
                                                const RemoteByteProgress& progress,
                                                const CancelCheck& cancelled) const
{
    qCInfo(remoteLog).noquote() << QStringLiteral("SFTP download: %1 → %2")
                                       .arg(FileNameBytes::displayed(remotePath),
                                            FileNameBytes::displayed(localPath));
    const QByteArray remote = FileNameBytes::fromText(remotePath);
    std::optional<qint64> expected;
    if (const Attributes attributes{sftp_stat(sftp, remote.constData())};
        attributes && (attributes->flags & SSH_FILEXFER_ATTR_SIZE)
        && attributes->size <= quint64(std::numeric_limits<qint64>::max()))
        expected = qint64(attributes->size);

    RemoteFile file(sftp_open(sftp, remote.constData(), O_RDONLY, 0));
    if (!file) {
        const SFTPFailure failure = lastFailure(sftp);
        const QString diagnostic = SFTPFailure::diagnosticMessage(failure);
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP openFile(read) failed: ")
                          + FileNameBytes::displayed(remotePath) + QStringLiteral(" — ")
                          + diagnostic + QStringLiteral(" — type=") + failure.typeName()
                          + QStringLiteral(" raw=") + failure.description());
        m_worker.message(QStringLiteral("openFile(read) ") + remotePath + QStringLiteral(": ")
                             + diagnostic,
                         RemoteActivityLog::Level::error);
        throwMapped(failure);
    }

    // The bytes go to a temporary file that replaces the target only once complete, checked and
    // on disk; the disk writes them back while the next ones arrive.
    WriteBehindSaveFile target(localPath);
    try {
        if (!target.open(QIODevice::WriteOnly))
            throw RemoteFileSystemError::other(target.errorString());
        if (cancelled())
            throw FileTransferError::cancelled();
        const qint64 transferred = readPipelined(
            sftp, file.get(), expected,
            [&](const char* bytes, qint64 count) {
                if (target.write(bytes, count) != count)
                    throw RemoteFileSystemError::other(target.errorString());
            },
            progress, cancelled);
        file.reset();
        if (expected && transferred != *expected)
            throw RemoteFileSystemError::other(
                QStringLiteral("download size mismatch: expected ") + QString::number(*expected)
                + QStringLiteral(" got ") + QString::number(transferred));
        if (!target.commit())
            throw RemoteFileSystemError::other(target.errorString());
        qCInfo(remoteLog).noquote() << QStringLiteral("SFTP download done: %1 (%2 bytes)")
                                           .arg(FileNameBytes::displayed(remotePath))
                                           .arg(transferred);
    } catch (const std::exception& error) {
        target.cancelWriting();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP download failed: ")
                          + FileNameBytes::displayed(remotePath) + QStringLiteral(" — ")
                          + SFTPFailure::diagnosticMessage(error) + QStringLiteral(" — raw=")
                          + QString::fromUtf8(error.what()));
        throwMapped(error);
    }
}

qint64 SFTPRemoteFileSystem::readPipelined(Channel sftp, sftp_file file,
                                           std::optional<qint64> expected,
                                           const std::function<void(const char*, qint64)>& consume,
                                           const RemoteByteProgress& progress,
                                           const CancelCheck& cancelled) const
{
    struct Request {
        int id;
        qint64 offset;
        uint32_t length;
    };
    // Requests in the order they were sent, which is the order the replies come in. A reply may
    // be shorter than asked for anywhere in the file (servers cap their answers); only EOF or an
    // empty reply ends it. The rest of a short range is asked for again at the back of the
    // pipeline, so what arrives meanwhile waits in `early` until the bytes before it are there.
    std::deque<Request> inFlight;
    std::deque<std::pair<qint64, uint32_t>> gaps;
    std::map<qint64, QByteArray> early;
    QByteArray buffer(readSize, Qt::Uninitialized);
    uint32_t requestSize = readSize;
    qint64 nextOffset = 0;
    qint64 transferred = 0;
    std::optional<qint64> end;
    const auto dropInFlight = [&] {
        for (const Request& request : inFlight)
            sftp_async_read(file, buffer.data(), request.length, uint32_t(request.id));
        inFlight.clear();
    };
    const auto send = [&](qint64 offset, uint32_t length) {
        sftp_seek64(file, quint64(offset));
        const int id = sftp_async_read_begin(file, length);
        if (id < 0) {
            const SFTPFailure failure = lastFailure(sftp);
            dropInFlight();
            throw failure;
        }
        ++m_readRequests;
        inFlight.push_back({id, offset, length});
    };
    const auto deliver = [&](qint64 offset, const char* bytes, qint64 count) {
        if (offset != transferred) {
            early.emplace(offset, QByteArray(bytes, count));
            return;
        }
        consume(bytes, count);
        transferred += count;
        for (auto next = early.begin(); next != early.end() && next->first == transferred;
             next = early.erase(next)) {
            consume(next->second.constData(), next->second.size());
            transferred += next->second.size();
        }
        if (progress)
            progress(transferred, expected);
    };
    for (;;) {
        while (int(inFlight.size()) < readsInFlight) {
            if (!gaps.empty()) {
                const auto [offset, length] = gaps.front();
                gaps.pop_front();
                if (!end || offset < *end)
                    send(offset, length);
                continue;
            }
            if (end || (expected && nextOffset >= *expected))
                break;
            const uint32_t length =
                expected ? uint32_t(std::min<qint64>(requestSize, *expected - nextOffset))
                         : requestSize;
            send(nextOffset, length);
            nextOffset += length;
        }
        if (inFlight.empty())
            break;
        const Request request = inFlight.front();
        inFlight.pop_front();
        const int count = sftp_async_read(file, buffer.data(), request.length, uint32_t(request.id));
        if (count < 0) {
            const SFTPFailure failure = lastFailure(sftp);
            dropInFlight();
            throw failure;
        }
        if (count == 0) {
            end = end ? std::min(*end, request.offset) : request.offset;
        } else {
            deliver(request.offset, buffer.constData(), count);
            if (uint32_t(count) < request.length) {
                gaps.emplace_back(request.offset + count, request.length - uint32_t(count));
                // Later requests ask for what this server answers at most, so that they need no
                // second request each; a reply cut short by the end of the file says nothing.
                if (!expected || request.offset + count < *expected)
                    requestSize = std::min(requestSize, std::max(uint32_t(count), minimumReadSize));
            }
        }
        if (cancelled()) {
            dropInFlight();
            throw FileTransferError::cancelled();
        }
    }
    if (!early.empty() || (end && transferred != *end))
        throw SFTPFailure::library(QStringLiteral("the server left a gap in the file's data"));
    // Everything announced has arrived; a file that grew meanwhile shows up as a size mismatch.
    if (expected && !end) {
        sftp_seek64(file, quint64(transferred));
        const ssize_t more = sftp_read(file, buffer.data(), size_t(buffer.size()));
        if (more < 0)
            throw lastFailure(sftp);
        transferred += more;
    }
    return transferred;
}

void SFTPRemoteFileSystem::uploadFileInternal(Channel sftp, const QString& localPath,
                                              const QString& remotePath,
                                              const RemoteByteProgress& progress,
                                              const CancelCheck& cancelled) const
{
    qCInfo(remoteLog).noquote() << QStringLiteral("SFTP upload: %1 → %2")
                                       .arg(FileNameBytes::displayed(localPath),
                                            FileNameBytes::displayed(remotePath));
    const std::unique_ptr<QFile> source = LocalUploadSource::open(localPath);
    const std::optional<qint64> total = source->size();

    RemoteFile file(sftp_open(sftp, FileNameBytes::fromText(remotePath).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!file) {
        const SFTPFailure failure = lastFailure(sftp);
        const QString diagnostic = SFTPFailure::diagnosticMessage(failure);
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP openFile(write) failed: ")
                          + FileNameBytes::displayed(remotePath) + QStringLiteral(" — ")
                          + diagnostic + QStringLiteral(" — type=") + failure.typeName()
                          + QStringLiteral(" raw=") + failure.description());
        m_worker.message(QStringLiteral("openFile(write) ") + remotePath + QStringLiteral(": ")
                             + diagnostic,
                         RemoteActivityLog::Level::error);
        throwMapped(failure);
    }
    try {
        const qint64 transferred = SFTPRawRequests(sftp).writePipelined(
            file.get(), m_writeSize, writesInFlight,
            [&](char* into, qint64 size) {
                const qint64 count = source->read(into, size);
                if (count < 0)
                    throw RemoteFileSystemError::other(source->errorString());
                return count;
            },
            [&](qint64 confirmed) {
                if (progress)
                    progress(confirmed, total);
            },
            cancelled);
        if (sftp_close(file.release()) != SSH_OK)
            throw lastFailure(sftp);
        qCInfo(remoteLog).noquote() << QStringLiteral("SFTP upload done: %1 (%2 bytes)")
                                           .arg(FileNameBytes::displayed(remotePath))
                                           .arg(transferred);
    } catch (const std::exception& error) {
        file.reset();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("SFTP upload failed: ") + FileNameBytes::displayed(remotePath)
                          + QStringLiteral(" — ") + SFTPFailure::diagnosticMessage(error)
                          + QStringLiteral(" — type=") + SFTPFailure::typeName(error)
                          + QStringLiteral(" raw=") + QString::fromUtf8(error.what()));
        throwMapped(error);
    }
}

void SFTPRemoteFileSystem::deleteFileInternal(Channel sftp, const QString& path) const
{
    const QByteArray bytes = FileNameBytes::fromText(path);
    if (sftp_unlink(sftp, bytes.constData()) == SSH_OK)
        return;
    if (sftp_rmdir(sftp, bytes.constData()) == SSH_OK)
        return;
    const SFTPFailure failure = lastFailure(sftp);
    if (SFTPFailure::isChannelClosed(failure))
        throw failure;
    qCInfo(remoteLog).noquote()
        << QStringLiteral("SFTP recursive delete: %1").arg(FileNameBytes::displayed(path));
    deleteDirectoryRecursively(sftp, path);
}

void SFTPRemoteFileSystem::deleteDirectoryRecursively(Channel sftp, const QString& path) const
{
    const QList<RemoteFileEntry> entries = listDirectoryInternal(sftp, path);
    for (const RemoteFileEntry& entry : entries) {
        if (entry.isDirectory) {
            deleteDirectoryRecursively(sftp, entry.path);
        } else if (sftp_unlink(sftp, FileNameBytes::fromText(entry.path).constData()) != SSH_OK) {
            throwMapped(lastFailure(sftp));
        }
    }
    if (sftp_rmdir(sftp, FileNameBytes::fromText(path).constData()) != SSH_OK)
        throwMapped(lastFailure(sftp));
}

void SFTPRemoteFileSystem::createDirectoryInternal(Channel sftp, const QString& path) const
{
    qCInfo(remoteLog).noquote()
        << QStringLiteral("SFTP mkdir: %1").arg(FileNameBytes::displayed(path));
    if (sftp_mkdir(sftp, FileNameBytes::fromText(path).constData(), 0755) == SSH_OK)
        return;
    const SFTPFailure failure = lastFailure(sftp);
    AppLog::error(LogCategory::remoteConnection,
                  QStringLiteral("SFTP mkdir failed: ") + failure.description());
    throwMapped(failure);
}

void SFTPRemoteFileSystem::renameInternal(Channel sftp, const QString& from,
                                          const QString& to) const
{
    qCInfo(remoteLog).noquote() << QStringLiteral("SFTP rename: %1 → %2")
                                       .arg(FileNameBytes::displayed(from),
                                            FileNameBytes::displayed(to));
    if (sftp_rename(sftp, FileNameBytes::fromText(from).constData(),
                    FileNameBytes::fromText(to).constData())
        == SSH_OK)
        return;
    const SFTPFailure failure = lastFailure(sftp);
    AppLog::error(LogCategory::remoteConnection,
                  QStringLiteral("SFTP rename failed: ") + failure.description());
    throwMapped(failure);
}

void SFTPRemoteFileSystem::renameReplacingInternal(Channel sftp, const QString& from,
                                                   const QString& to) const
{
    qCInfo(remoteLog).noquote() << QStringLiteral("SFTP rename replacing: %1 → %2")
                                       .arg(FileNameBytes::displayed(from),
                                            FileNameBytes::displayed(to));
    if (sftp_extension_supported(sftp, "posix-rename@openssh.com", "1") != 0) {
        try {
            SFTPRawRequests(sftp).posixRename(FileNameBytes::fromText(from),
                                              FileNameBytes::fromText(to));
            return;
        } catch (const std::exception& error) {
            AppLog::error(LogCategory::remoteConnection,
                          QStringLiteral("SFTP posix-rename failed: ")
                              + SFTPFailure::diagnosticMessage(error));
            throwMapped(error);
        }
    }
    // Protocol version 3 renames only onto a free name.
    if (sftp_unlink(sftp, FileNameBytes::fromText(to).constData()) != SSH_OK) {
        const SFTPFailure failure = lastFailure(sftp);
        if (failure.kind() != SFTPFailure::Kind::statusReply
            || failure.code() != SSH_FX_NO_SUCH_FILE)
            throwMapped(failure);
    }
    renameInternal(sftp, from, to);
}
