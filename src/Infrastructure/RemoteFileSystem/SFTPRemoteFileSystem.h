#pragma once

#include "Infrastructure/RemoteFileSystem/HostKeyQuestion.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"
#include "Infrastructure/RemoteFileSystem/RemoteClientWorker.h"
#include "Infrastructure/RemoteFileSystem/RemoteFileSystem.h"

#include <atomic>
#include <chrono>
#include <memory>

struct ssh_session_struct;
struct sftp_session_struct;
struct sftp_file_struct;
class TOFUHostKeyValidator;

// The SFTP client: password login over SSH (libssh), with the server's host key checked against
// our trust store after the key exchange and before the password is sent; a key the store has
// never seen is put to the host-key question first and refused without one (or when it is
// declined), a changed key is always refused; libssh's own known-hosts files are never read or
// written. Runs on its own worker; every call returns a
// future and requests run one at a time. A request that finds the connection gone reconnects
// once and runs again from its start; when that reconnect fails, later requests try to connect
// again themselves (at most one attempt per reconnect interval; sooner ones fail with the last
// attempt's error), until the owner disconnects. Downloads land in a temporary file beside the target and
// are renamed into place only when complete, so a failed download leaves the target as it was.
// A download's or upload's future may be cancelled: the transfer stops after the current chunk
// (a download leaving its target as it was) and the future finishes cancelled.
class SFTPRemoteFileSystem final : public RemoteFileSystem {
public:
    SFTPRemoteFileSystem(const QString& host, qint64 port, const QString& username,
                         const QString& password, RemoteServerMessageHandler onServerMessage,
                         std::shared_ptr<HostKeyStore> hostKeys = HostKeyStore::shared());
    // Closes the session, if any, after the requests already submitted.
    ~SFTPRemoteFileSystem() override;

    // The pause before a reconnect; 300 ms unless a test shortens it.
    void setReconnectPause(std::chrono::milliseconds pause) { m_reconnectPause = pause; }
    // The least time between two connection attempts after the connection was lost; 1 s.
    void setReconnectInterval(std::chrono::milliseconds interval) { m_reconnectInterval = interval; }
    // Who decides about a host key the trust store has never seen (a window asks its user). Set
    // before the first connect(); called on this client's worker, which waits for the answer.
    // Without one, unknown keys are refused.
    void setHostKeyQuestion(HostKeyQuestionHandler ask) { m_askHostKey = std::move(ask); }

    QFuture<void> connect() override;
    QFuture<QList<RemoteFileEntry>> listDirectory(const QString& path) override;
    // The server's resolution of "."; "/" when that fails.
    QFuture<QString> homeDirectory() override;
    QFuture<void> disconnect() override;
    QFuture<void> downloadFile(const QString& remotePath, const QUrl& localUrl,
                               RemoteByteProgress progress = {}) override;
    QFuture<void> uploadFile(const QUrl& localUrl, const QString& remotePath,
                             RemoteByteProgress progress = {}) override;
    // False on any error of the attribute query.
    QFuture<bool> entryExists(const QString& path) override;
    QFuture<std::optional<qint64>> fileSize(const QString& path) override;
    // A file, an empty folder, or a folder with everything in it.
    QFuture<void> deleteFile(const QString& path) override;
    QFuture<void> createDirectory(const QString& path) override;
    QFuture<void> rename(const QString& from, const QString& to) override;
    // "posix-rename@openssh.com" where the server offers it (one step); else remove, then rename.
    QFuture<void> renameReplacing(const QString& from, const QString& to) override;

    // Read requests this client has sent so far, for diagnostics: a download of n bytes from a
    // server that answers reads of at most m bytes takes about n / m of them. Any thread.
    qint64 readRequestsSent() const { return m_readRequests; }

private:
    using Channel = sftp_session_struct*;
    using CancelCheck = RemoteClientWorker::CancelCheck;

    // On the worker only.
    void connectNow();
    void tearDown();
    // The open channel; after a lost connection, a new one when the interval allows.
    Channel requireChannel();
    void reconnectAfterLoss();
    template <typename Operation>
    auto withReconnectOnChannelError(Operation operation) -> decltype(operation(Channel{}));
    void throwIfHostKeyMismatch(const TOFUHostKeyValidator& validator, const QString& host) const;
    void throwIfTrustStoreUnreadable(const TOFUHostKeyValidator& validator) const;
    void throwIfUntrusted(const TOFUHostKeyValidator& validator, const QString& host) const;

    QList<RemoteFileEntry> listDirectoryInternal(Channel sftp, const QString& path) const;
    void downloadFileInternal(Channel sftp, const QString& remotePath, const QString& localPath,
                              const RemoteByteProgress& progress,
                              const CancelCheck& cancelled) const;
    // Reads `file` from its start with several requests in flight, handing the bytes in order to
    // `consume`; returns how many there were. With `expected` known it asks for no more than that
    // and then checks that the file ends there. A short reply is no end of the file: the pipeline
    // stays full and asks for the rest.
    qint64 readPipelined(Channel sftp, sftp_file_struct* file, std::optional<qint64> expected,
                         const std::function<void(const char*, qint64)>& consume,
                         const RemoteByteProgress& progress, const CancelCheck& cancelled) const;
    void uploadFileInternal(Channel sftp, const QString& localPath, const QString& remotePath,
                            const RemoteByteProgress& progress, const CancelCheck& cancelled) const;
    void deleteFileInternal(Channel sftp, const QString& path) const;
    void deleteDirectoryRecursively(Channel sftp, const QString& path) const;
    void createDirectoryInternal(Channel sftp, const QString& path) const;
    void renameInternal(Channel sftp, const QString& from, const QString& to) const;
    void renameReplacingInternal(Channel sftp, const QString& from, const QString& to) const;

    QString m_host;
    qint64 m_port;
    QString m_username;
    QString m_password;
    std::shared_ptr<HostKeyStore> m_hostKeys;
    HostKeyQuestionHandler m_askHostKey;
    std::chrono::milliseconds m_reconnectPause{300};
    std::chrono::milliseconds m_reconnectInterval{1000};
    // Set by the owner's connect(), cleared by its disconnect(): while set, a lost connection is
    // connected again by the next request.
    bool m_wantsConnection = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastAttempt;
    std::exception_ptr m_lastConnectError;
    // The size of one write, from the server's limits at connect.
    qint64 m_writeSize = 0;
    ssh_session_struct* m_client = nullptr;
    Channel m_sftp = nullptr;
    mutable std::atomic<qint64> m_readRequests = 0;
    RemoteClientWorker m_worker;
};
