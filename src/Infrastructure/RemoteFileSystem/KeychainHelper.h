#pragma once

#include <QFuture>
#include <QString>

#include <optional>

// The secrets of saved remote connections (SFTP/FTP passwords, S3 secret keys) in the user's
// keychain (Secret Service on Linux, the Keychain on macOS), one generic item per account name
// under the service "co.quenby.Tessaplume.RemoteConnections". Never falls back to a plain-text
// store: without a keychain, saving fails and loading finds nothing. Keeps no state.
//
// Call from a thread with a running event loop (the main thread); the futures finish there.
// Nothing blocks: the keyring answers asynchronously. An empty account name touches nothing.
namespace KeychainHelper {

inline constexpr const char* serviceName = "co.quenby.Tessaplume.RemoteConnections";

// Replaces the account's secret in one write, so a failed save keeps the old one; an empty
// `password` deletes the item instead (its absence is no error). Fails with KeychainError.
QFuture<void> save(const QString& password, const QString& account);

// The stored secret, or nothing when the keyring holds no item for the account. Fails with
// KeychainError::readFailed when an item may exist but cannot be read (the keyring is locked or
// unreachable, or the item is not UTF-8 text).
QFuture<std::optional<QString>> load(const QString& account);

// Removes the account's item; never fails and reports nothing.
QFuture<void> remove(const QString& account);

} // namespace KeychainHelper
