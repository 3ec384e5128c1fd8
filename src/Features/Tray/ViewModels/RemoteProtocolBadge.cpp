/*
 * Parses the stored protocol text into a RemoteProtocol and picks a fixed symbol and label for it.
 */
#include "Features/Tray/ViewModels/RemoteProtocolBadge.h"

#include "Domain/Models/RemoteProtocol.h"

RemoteProtocolBadge RemoteProtocolBadge::forProtocolRaw(const QString& protocolRaw)
{
    switch (remoteProtocolFromRawOrSftp(protocolRaw)) {
    case RemoteProtocol::sftp:
        // SFTP shares the return after the switch, which also gives a value outside the
        // enumerators a result.
        break;
    case RemoteProtocol::ftp:
        return {QStringLiteral("network"), QStringLiteral("FTP")};
    case RemoteProtocol::ftps:
        return {QStringLiteral("lock.network"), QStringLiteral("FTP+TLS")};
    case RemoteProtocol::s3:
        return {QStringLiteral("cloud"), QStringLiteral("Amazon S3")};
    }
    return {QStringLiteral("lock.shield"), QStringLiteral("SFTP")};
}
