/*
 * Maps protocols to their stored names and default ports and back. rawName is the single source of
 * the names: fromRaw searches the list of cases by comparing against it, and the lenient reader
 * adds sftp as the fallback.
 */
#include "Domain/Models/RemoteProtocol.h"

QString rawName(RemoteProtocol value)
{
    switch (value) {
    case RemoteProtocol::sftp:
        return QStringLiteral("sftp");
    case RemoteProtocol::ftp:
        return QStringLiteral("ftp");
    case RemoteProtocol::ftps:
        return QStringLiteral("ftps");
    case RemoteProtocol::s3:
        return QStringLiteral("s3");
    }
    return {};
}

template <>
std::optional<RemoteProtocol> fromRaw<RemoteProtocol>(QStringView raw)
{
    // Compares case-sensitively, so "sftp" is found while "SFTP" gives none.
    for (RemoteProtocol value : RemoteProtocols::allCases()) {
        if (rawName(value) == raw)
            return value;
    }
    return std::nullopt;
}

namespace RemoteProtocols {

const QList<RemoteProtocol>& allCases()
{
    // A new protocol must be listed here as well as in rawName; otherwise fromRaw misses it and
    // the lenient reader turns it into sftp.
    static const QList<RemoteProtocol> cases{RemoteProtocol::sftp, RemoteProtocol::ftp,
                                             RemoteProtocol::ftps, RemoteProtocol::s3};
    return cases;
}

} // namespace RemoteProtocols

int defaultPort(RemoteProtocol protocol)
{
    switch (protocol) {
    case RemoteProtocol::sftp:
        return 22;
    case RemoteProtocol::ftp:
        return 21;
    case RemoteProtocol::ftps:
        return 990;
    case RemoteProtocol::s3:
        return 443;
    }
    // For a value outside the enum, the same port as sftp.
    return 22;
}

RemoteProtocol remoteProtocolFromRawOrSftp(QStringView raw)
{
    return fromRaw<RemoteProtocol>(raw).value_or(RemoteProtocol::sftp);
}
