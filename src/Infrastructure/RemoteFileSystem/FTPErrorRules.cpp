/*
 * Sorts FTP failures by type and socket error code first and by the wording of the description
 * second. The code is the firmer evidence; the phrase lists cover errors that reach this point
 * only as text. Both searches run on lower-cased text, so a phrase added to either list must be in
 * lower case.
 */
#include "Infrastructure/RemoteFileSystem/FTPErrorRules.h"

#include <QStringList>

namespace FTPErrorRules {

QString textualDescription(const std::exception& error)
{
    if (const auto* remote = dynamic_cast<const RemoteFileSystemError*>(&error))
        return remote->logDescription();
    if (const auto* transport = dynamic_cast<const FTPTransportError*>(&error))
        return transport->description();
    return QString::fromUtf8(error.what());
}

bool isControlChannelDead(const std::exception& error)
{
    if (const auto* transport = dynamic_cast<const FTPTransportError*>(&error)) {
        switch (transport->socketError()) {
        case QAbstractSocket::RemoteHostClosedError:
        case QAbstractSocket::NetworkError:
        case QAbstractSocket::SocketTimeoutError:
            return true;
        // Other codes are not a final answer; the text below may still show that the connection is
        // gone.
        default:
            break;
        }
    }
    const QString text = textualDescription(error).toLower();
    static const QStringList deadPhrases = {
        QStringLiteral("socket is not connected"), QStringLiteral("broken pipe"),
        QStringLiteral("connection reset"),        QStringLiteral("connection lost"),
        QStringLiteral("connection closed"),       QStringLiteral("\"eof\""),
    };
    for (const QString& phrase : deadPhrases) {
        if (text.contains(phrase))
            return true;
    }
    // Unquoted "eof" counts only at the end, so a file name such as "geofence.txt" inside a
    // message does not match.
    return text.endsWith(QStringLiteral("eof"));
}

RemoteFileSystemError mapConnectionError(const FTPTransportError& error, const QString& host,
                                         int port, const QString& protocolName)
{
    switch (error.socketError()) {
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::SocketTimeoutError:
    case QAbstractSocket::NetworkError:
        return RemoteFileSystemError::serverUnreachable(host, port, protocolName);
    // Decided before the phrase search, because a certificate message can mention the host name
    // and would then be reported as an unreachable server.
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return RemoteFileSystemError::connection(error.description());
    default:
        break;
    }
    const QString text = error.description().toLower();
    static const QStringList unreachablePhrases = {
        QStringLiteral("connection refused"),
        QStringLiteral("no route"),
        QStringLiteral("timed out"),
        QStringLiteral("name or service"),
        QStringLiteral("host"),
    };
    // Reached by codes not handled above, such as RemoteHostClosedError. A text like "The remote
    // host closed the connection" contains "host" and so gives serverUnreachable.
    for (const QString& phrase : unreachablePhrases) {
        if (text.contains(phrase))
            return RemoteFileSystemError::serverUnreachable(host, port, protocolName);
    }
    return RemoteFileSystemError::connection(error.description());
}

} // namespace FTPErrorRules
