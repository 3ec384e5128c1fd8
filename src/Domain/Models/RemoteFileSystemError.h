#pragma once

#include "Domain/Support/AppError.h"

#include <QString>

// The typed failure of every remote file-system client. The browser shows `description()` in its
// error state and alerts; logs use `logDescription()`. A value that may cross threads and travel
// in futures. Build one with the named constructors, one per case.
class RemoteFileSystemError : public AppError {
public:
    enum class Case {
        // The control connection or SSH session failed; carries the underlying message.
        connection,
        // Opening a connection to host and port failed.
        serverUnreachable,
        // The FTP data connection of a listing or transfer could not be opened or was lost.
        dataChannelFailure,
        // An SSH server presented a host key other than the one trusted for that host and port;
        // carries the server, the pinned and the presented fingerprint.
        hostKeyMismatch,
        // The protocol does not support the requested operation.
        notImplemented,
        // Any other failure, with a message already meant for the user.
        other,
        // The server rejected the user name or secret.
        authentication,
        // An operation did not complete in time.
        timeout,
        // An upload that was to make a new item found one that another client made meanwhile,
        // and replaced nothing; carries the remote path.
        targetExists,
    };

    static RemoteFileSystemError connection(const QString& message);
    static RemoteFileSystemError serverUnreachable(const QString& host, int port,
                                                   const QString& protocolName);
    static RemoteFileSystemError dataChannelFailure(const QString& message);
    static RemoteFileSystemError hostKeyMismatch(const QString& host, int port,
                                                 const QString& stored, const QString& presented);
    static RemoteFileSystemError notImplemented(const QString& protocolName);
    static RemoteFileSystemError other(const QString& message);
    static RemoteFileSystemError authentication();
    static RemoteFileSystemError timeout();
    static RemoteFileSystemError targetExists(const QString& path);

    Case errorCase() const { return m_case; }
    // The text of `connection`, `dataChannelFailure` and `other`, the path of `targetExists`;
    // empty for the rest.
    const QString& message() const { return m_message; }
    const QString& host() const { return m_host; }
    int port() const { return m_port; }
    const QString& protocolName() const { return m_protocolName; }
    const QString& stored() const { return m_stored; }
    const QString& presented() const { return m_presented; }

    // The case's key with one "%@" per value ("remote.error.unreachable %@ %@ %@"); empty for
    // `other`, whose message is shown as it is.
    QString localizationKey() const override;
    // The key's text with the values filled in order; without a translation the key's prefix
    // followed by the values, separated by single spaces. Never empty except for an empty `other`.
    // A message may name files by their bytes (FileNameBytes); it shows them as the lists do.
    QString description() const override;
    QString errorDescription() const { return description(); }

    // The case name and its payload as logs show an error: `connection("EOF")`,
    // `serverUnreachable(host: "h", port: 21, protocolName: "FTP")`, `timeout`.
    QString logDescription() const;

    bool operator==(const RemoteFileSystemError& other) const;

private:
    explicit RemoteFileSystemError(Case errorCase);

    Case m_case;
    QString m_message;
    QString m_host;
    int m_port = 0;
    QString m_protocolName;
    QString m_stored;
    QString m_presented;
};
