#include "Infrastructure/RemoteFileSystem/TOFUHostKeyValidator.h"

#include "Infrastructure/RemoteFileSystem/SSHHostKeyFingerprint.h"

TOFUHostKeyValidator::TOFUHostKeyValidator(const QString& host, int port,
                                           std::shared_ptr<HostKeyStore> store)
    : m_host(host)
    , m_port(port)
    , m_store(std::move(store))
{
}

bool TOFUHostKeyValidator::check(const QByteArray& keyBlob)
{
    const auto [fingerprint, algorithm] = SSHHostKeyFingerprint::compute(keyBlob);
    const HostKeyStore::Verdict verdict =
        m_store->verify(m_host, m_port, fingerprint, algorithm).result();
    const Outcome outcome = record(verdict, fingerprint);
    return outcome.kind == Outcome::Kind::firstUse || outcome.kind == Outcome::Kind::match;
}

std::optional<TOFUHostKeyValidator::Outcome> TOFUHostKeyValidator::outcome() const
{
    std::lock_guard lock(m_lock);
    return m_outcome;
}

TOFUHostKeyValidator::Outcome TOFUHostKeyValidator::record(const HostKeyStore::Verdict& verdict,
                                                           const QString& presented)
{
    Outcome outcome;
    outcome.presented = presented;
    switch (verdict.kind) {
    case HostKeyStore::Verdict::Kind::mismatch:
        outcome.kind = Outcome::Kind::mismatch;
        outcome.stored = verdict.stored ? verdict.stored->fingerprint : QString();
        break;
    case HostKeyStore::Verdict::Kind::firstUse:
        outcome.kind = Outcome::Kind::firstUse;
        break;
    case HostKeyStore::Verdict::Kind::match:
        outcome.kind = Outcome::Kind::match;
        break;
    case HostKeyStore::Verdict::Kind::storeUnreadable:
        outcome.kind = Outcome::Kind::storeUnreadable;
        outcome.problem = verdict.problem;
        break;
    }
    std::lock_guard lock(m_lock);
    m_outcome = outcome;
    return outcome;
}
