#pragma once

#include "Infrastructure/RemoteFileSystem/HostKeyQuestion.h"
#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

// Decides, for one SSH connection attempt, whether the host key the server presented may be
// trusted: fingerprints it, asks the trust store for a verdict and remembers the outcome for the
// client. A key the store has never seen is trusted (and pinned) only when `ask` says so, as
// OpenSSH asks before it adds a host to known_hosts; without `ask` it is refused. One per attempt,
// never reused. check() waits for the store's worker and for the answer, so call it off the main
// thread (the SFTP client calls it on its own worker, after the key exchange and before any
// credential is sent); outcome() may be read from any thread.
class TOFUHostKeyValidator {
public:
    struct Outcome {
        // `untrusted`: a key never seen before that the user (or a windowless caller) refused.
        enum class Kind { firstUse, match, mismatch, storeUnreadable, untrusted };

        Kind kind = Kind::firstUse;
        QString presented;
        // The presented key's type ("ssh-ed25519").
        QString keyType;
        // The pinned fingerprint, for `mismatch`.
        QString stored;
        // Why the trust file could not be used, for `storeUnreadable`.
        QString problem;
    };

    TOFUHostKeyValidator(const QString& host, int port, std::shared_ptr<HostKeyStore> store,
                         HostKeyQuestionHandler ask = {});

    // `keyBlob` is the presented key's wire encoding. True when the handshake may go on
    // (`firstUse` the user agreed to, `match`); false for a mismatch, an unreadable trust file or
    // an unknown key that was not trusted.
    bool check(const QByteArray& keyBlob);

    std::optional<Outcome> outcome() const;

private:
    Outcome record(const HostKeyStore::Verdict& verdict, const QString& presented,
                   const QString& keyType);
    void remember(const Outcome& outcome);

    QString m_host;
    int m_port;
    std::shared_ptr<HostKeyStore> m_store;
    HostKeyQuestionHandler m_ask;
    mutable std::mutex m_lock;
    std::optional<Outcome> m_outcome;
};
