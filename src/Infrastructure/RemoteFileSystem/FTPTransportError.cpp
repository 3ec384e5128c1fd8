#include "Infrastructure/RemoteFileSystem/FTPTransportError.h"

FTPTransportError::FTPTransportError(QAbstractSocket::SocketError socketError,
                                     const QString& description)
    : m_socketError(socketError)
    , m_description(description)
{
}

QString FTPTransportError::localizationKey() const
{
    return QStringLiteral("remote.error.connection %@");
}
