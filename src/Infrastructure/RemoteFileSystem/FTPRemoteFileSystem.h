#pragma once

#include "Infrastructure/Platform/IntervalTicker.h"
#include "Infrastructure/RemoteFileSystem/FTPClientOptions.h"
#include "Infrastructure/RemoteFileSystem/FTPReply.h"
#include "Infrastructure/RemoteFileSystem/FTPTelnetCodec.h"
#include "Infrastructure/RemoteFileSystem/RemoteClientWorker.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// The FTP and FTPS (implicit TLS) client of one remote tab. One control connection, logged in
// with USER/PASS and switched to binary mode; each listing and transfer opens its own passive data
// connection, always to the host of the control connection. FTPS verifies the server's
// certificate and host name on both channels and protects data with "PBSZ 0" / "PROT P".
//
// Runs on its own worker ("co.quenby.Tessaplume.ftp.<uuid>"): every call returns at once with a
// future, and operations run one after another in call order, each holding the control channel
// for its whole duration. An operation that finds the control channel dead reconnects once and
// runs again; when that reconnect fails, later requests connect again themselves (at most one
// attempt per reconnect interval; sooner ones fail with the last attempt's error, and every
// attempt checks the server's certificate as the first connect did), until the owner
// disconnects. While connected a quiet "NOOP" keeps the session alive. The worker's sockets block
// with bounded waits; nothing here blocks the caller. A call cancelled before its turn fails with
// FileTransferError::cancelled without touching the server. Paths go to the server as their bytes;
// one holding a line break is refused, since it would smuggle in a second command. A 0xFF goes out
// doubled to a server that reads the control connection as Telnet (RFC 854), whose Telnet
// commands in replies are passed over. A reply that cannot be read fails its request at once with
// what the server sent, and the connection is dropped, its replies being out of step.
class FTPRemoteFileSystem : public RemoteFileSystem {
public:
    enum class Variant { ftp, ftps };

    using Options = FTPClientOptions;

    // Opens nothing. `host` and `username` are trimmed when used; line breaks are dropped from
    // `password` when sent. `onServerMessage` receives the transcript (commands, with the password
    // masked, and replies) and notices, on the worker thread.
    FTPRemoteFileSystem(Variant variant, const QString& host, int port, const QString& username,
                        const QString& password, RemoteServerMessageHandler onServerMessage,
                        Options options = {});
    // Closes the connections without a QUIT; owners call disconnect() first for a polite goodbye.
    // Waits for the operation in progress.
    ~FTPRemoteFileSystem() override;

    // "FTP" or "FTPS".
    QString protocolName() const;

    QFuture<void> connect() override;
    QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) override;
    QFuture<QString> homeDirectory() override;
    QFuture<void> disconnect() override;
    // The bytes arrive in a temporary file beside the target, which replaces the target only once
    // the whole file is there; a failed download leaves the target as it was. A failure reply after
    // the data, or fewer or more bytes than the announced size, fails the download. Progress comes
    // per received chunk with the server's SIZE as total, when it gives one.
    QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                               RemoteByteProgress progress = {}) override;
    // Streams 256 KiB chunks with up to 1 MiB handed to the socket; a caller that cancels the future
    // stops it between two chunks with FileTransferError::cancelled, leaving what the server
    // stored so far. A transfer
    // the server reports as failed, or that sent other than the file's size, fails and deletes
    // what the server stored.
    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override;
    QFuture<bool> entryExists(const QString& path) override;
    // By SIZE; none when the server does not answer it.
    QFuture<std::optional<qint64>> fileSize(const QString& path) override;
    // A file, or when DELE is refused, a folder with everything in it.
    QFuture<void> deleteFile(const QString& path) override;
    QFuture<void> createDirectory(const QString& path) override;
    // RNFR/RNTO; whether an existing `to` is refused or replaced is the server's choice.
    QFuture<void> rename(const QString& from, const QString& to) override;
    // RNFR/RNTO, which Unix servers carry out as one rename(2); a server that refuses to rename
    // onto an existing file gets it deleted first.
    QFuture<void> renameReplacing(const QString& from, const QString& to) override;

private:
    enum class Retry { none, onDeadControlChannel };
    enum class DataFailureReport { plainListing, commandListing, transfer };

    template <typename Result, typename Body> QFuture<Result> submit(Retry retry, Body body);
    template <typename Result>
    Result withReconnectOnControlError(const std::function<Result()>& operation);

    // Connection and command channel.
    void connectInternal();
    // After a lost connection, a new one when the owner still wants one and the interval allows.
    void restoreLostConnection();
    void reconnectAfterLoss();
    void disconnectInternal();
    void tearDown();
    std::unique_ptr<QTcpSocket> makeSocket() const;
    void startConnection(QTcpSocket& socket, const QString& connectHost, int port, bool encryptNow,
                         std::chrono::milliseconds timeout);
    void requireControl() const;
    void sendCommand(const QString& command);
    // Whether the server reads the control connection as Telnet, asked of it once per connection.
    bool serverReadsTelnet();
    FTPReply readResponse();
    FTPReply readResponse(std::chrono::milliseconds timeout);
    void logResponse(const FTPReply& reply);
    FTPReply exchange(const QString& command);
    void sendKeepalive();
    void drainControlResponses();
    // Forgets the control connection's unread replies and how it is read.
    void clearControlState();

    // Data connections and listings.
    QString selectFolder(const QString& path);
    std::unique_ptr<QTcpSocket> openDataConnection(DataFailureReport report);
    void finishDataHandshake(QTcpSocket& data);
    [[noreturn]] void failDataStart(const std::exception& error, DataFailureReport report);
    QByteArray readListing(const QString& command, const QString& target, DataFailureReport report);
    QList<RemoteFileEntry> listDirectoryInternal(const QString& path);
    QList<RemoteFileEntry> listDirectoryInternalWithCommand(const QString& command,
                                                            const QString& path);
    QList<RemoteFileEntry> listNamesWithCommand(const QString& command, const QString& path);
    QList<RemoteFileEntry> listDirectoryForDeletion(const QString& path);

    // Transfers and file operations.
    void downloadFileInternal(const QString& remotePath, const QString& localPath,
                              const RemoteByteProgress& progress);
    void uploadFileInternal(const QString& localPath, const QString& remotePath,
                            const RemoteByteProgress& progress);
    // Best effort: deletes what a failed upload left on the server.
    void removeRemnant(const QString& remotePath);
    // Whether a file `path` is on the server, by SIZE then MDTM; none when the server answers
    // neither, so that nobody can tell.
    std::optional<bool> fileExists(const QString& path);
    bool entryExistsInternal(const QString& path);
    void deleteFileInternal(const QString& path);
    void deleteDirectoryRecursivelyInternal(const QString& path, int depth);
    void createDirectoryInternal(const QString& path);
    void renameInternal(const QString& from, const QString& to);
    void renameReplacingInternal(const QString& from, const QString& to);
    std::optional<qint64> fileSizeInternal(const QString& path);

    const Variant m_variant;
    const QString m_host;
    const int m_port;
    const QString m_username;
    const QString m_password;
    const Options m_options;
    QSslConfiguration m_sslConfiguration;

    // Worker-thread state.
    std::unique_ptr<QTcpSocket> m_control;
    QString m_currentDirectory;
    QByteArray m_responseBuffer;
    FTPTelnetCodec m_telnet;
    // Unset until a command holds the byte 0xFF, which only a Telnet server wants doubled: most
    // servers read the connection's bytes as they are.
    std::optional<bool> m_serverReadsTelnet;
    bool m_quietMode = false;
    bool m_reconnecting = false;
    // Set by the owner's connect(), cleared by its disconnect(): while set, a lost connection is
    // connected again by the next request.
    bool m_wantsConnection = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastAttempt;
    std::exception_ptr m_lastConnectError;
    // Whether the caller of the running operation has cancelled it; read by uploads.
    RemoteClientWorker::CancelCheck m_callerCancelled;

    std::atomic<bool> m_keepalivePending = false;
    RemoteClientWorker m_worker;
    IntervalTicker m_keepalive;
};
