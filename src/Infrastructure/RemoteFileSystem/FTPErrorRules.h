#pragma once

#include "Domain/Models/RemoteFileSystemError.h"
#include "Infrastructure/RemoteFileSystem/FTPTransportError.h"

#include <exception>

// How the FTP client reads its failures. Pure; any thread.
namespace FTPErrorRules {

// The text logs show for an error: a RemoteFileSystemError's logDescription(), a transport
// error's own wording, what() of anything else.
QString textualDescription(const std::exception& error);

// Whether `error` means the control connection is gone, so the operation may be retried on a new
// one: a closed, reset or timed-out socket, or a description that speaks of a broken pipe, a reset,
// lost or closed connection, a socket that is not connected, or ends in EOF. A server's refusal is
// not; neither is the client's own "not connected", so nothing reconnects after disconnect().
bool isControlChannelDead(const std::exception& error);

// The error a failed connection start reports: serverUnreachable for a refused connection, an
// unknown host, a missing route, a time-out, or a description naming one of those or a host;
// a TLS failure, and anything else, is `connection` with its description, so the user sees why
// the certificate was refused.
RemoteFileSystemError mapConnectionError(const FTPTransportError& error, const QString& host,
                                         int port, const QString& protocolName);

} // namespace FTPErrorRules
