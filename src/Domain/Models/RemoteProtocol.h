#pragma once

#include "Domain/Support/RawName.h"

#include <QList>
#include <QString>

#include <optional>

// The protocol of a saved server.
enum class RemoteProtocol { sftp, ftp, ftps, s3 };

QString rawName(RemoteProtocol value);
// The case whose raw name equals `raw` exactly; none for any other text.
template <>
std::optional<RemoteProtocol> fromRaw<RemoteProtocol>(QStringView raw);

namespace RemoteProtocols {
const QList<RemoteProtocol>& allCases();
} // namespace RemoteProtocols

// 22, 21, 990 and 443.
int defaultPort(RemoteProtocol protocol);
// Readers of a stored protocol name treat a name that matches no protocol as sftp.
RemoteProtocol remoteProtocolFromRawOrSftp(QStringView raw);
