#pragma once

#include "Domain/Support/AppError.h"

#include <QAbstractSocket>
#include <QString>

// A failure of the socket layer under the FTP client: a send, a receive, a connection start or a
// wait that ran out of time. It stays inside the client, which decides from it whether the control
// channel died, and reaches callers only turned into a RemoteFileSystemError. Any thread.
class FTPTransportError : public AppError {
public:
    FTPTransportError(QAbstractSocket::SocketError socketError, const QString& description);

    QAbstractSocket::SocketError socketError() const { return m_socketError; }

    QString localizationKey() const override;
    // The socket layer's own wording, e.g. "The remote host closed the connection".
    QString description() const override { return m_description; }

private:
    QAbstractSocket::SocketError m_socketError;
    QString m_description;
};
