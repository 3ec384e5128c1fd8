#pragma once

#include "Domain/Models/PanelID.h"

#include <QString>

class RemoteConnection;

// Small rules of the remote panel's header and commands. Pure.
namespace RemotePanelText {

// "SFTP · user@host:22", or for S3 "Amazon S3 · " and the first non-blank of endpoint, bucket
// and region (trimmed of spaces and tabs), else "AWS".
QString headerSubtitle(const RemoteConnection& connection);
// The symbol of the protocol: "lock.shield", "network", "lock.network" or "cloud".
QString protocolSymbol(const QString& protocolRaw);
// The panel a remote panel downloads into with "copy to other panel".
PanelID oppositePanel(PanelID panel);

} // namespace RemotePanelText
