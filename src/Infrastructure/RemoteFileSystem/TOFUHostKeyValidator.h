#pragma once

#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// Decides, for one SSH connection attempt, whether the host key the server presented may be
// trusted: fingerprints it, asks the trust store for a verdict and remembers the outcome for the
// client. One per attempt, never reused. check() waits for the store's worker, so call it off the
// main thread (the SFTP client calls it on its own worker, after the key exchange and before any
// credential is sent); outcome() may be read from any thread.
class TOFUHostKeyValidator {
public:
    struct Outcome {
        enum class Kind { firstUse, match, mismatch, storeUnreadable };

        Kind kind = Kind::firstUse;
        QString presented;
        // The pinned fingerprint, for `mismatch`.
        QString stored;
        // Why the trust file could not be used, for `storeUnreadable`.
        QString problem;
    };

    TOFUHostKeyValidator(const QString& host, int port, std::shared_ptr<HostKeyStore> store);

    // `keyBlob` is the presented key's wire encoding. True when the handshake may go on
    // (`firstUse`, `match`); false for a mismatch or an unreadable trust file.
    bool check(const QByteArray& keyBlob);

    std::optional<Outcome> outcome() const;

private:
    Outcome record(const HostKeyStore::Verdict& verdict, const QString& presented);

    QString m_host;
    int m_port;
    std::shared_ptr<HostKeyStore> m_store;
    mutable std::mutex m_lock;
    std::optional<Outcome> m_outcome;
};
