#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failed SFTP request as the SSH library reports it, told apart the way the SFTP client needs:
// a status reply of the server (code and message), a closed connection, or any other library
// failure. Thrown inside the client's worker only; callers receive RemoteFileSystemError.
class SFTPFailure : public std::exception {
public:
    enum class Kind { statusReply, connectionClosed, library };

    static SFTPFailure statusReply(int code, const QString& message);
    static SFTPFailure connectionClosed(const QString& detail);
    static SFTPFailure library(const QString& detail);

    Kind kind() const { return m_kind; }
    int code() const { return m_code; }
    const QString& detail() const { return m_detail; }

    // "SFTPStatus", "SFTPConnectionClosed", "SFTPLibraryError": the type name logs show.
    QString typeName() const;
    QString description() const;
    const char* what() const noexcept override;

    // "SFTP permission denied [code=3]: <message>", "(no server message)" for an empty one.
    static QString formatStatus(int code, const QString& message);
    // True when the error means that the channel or the connection is gone: a closed
    // connection, a status reply with code 1 (EOF), 6 (no connection) or 7 (connection lost), or
    // a description naming a closed channel.
    static bool isChannelClosed(const std::exception& error);
    // One line for logs and for errors shown to the user.
    static QString diagnosticMessage(const std::exception& error);
    // The name logs show for the type of any error.
    static QString typeName(const std::exception& error);

private:
    SFTPFailure(Kind kind, int code, const QString& detail);

    Kind m_kind;
    int m_code;
    QString m_detail;
    QByteArray m_what;
};
