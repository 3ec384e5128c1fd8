#include "Infrastructure/RemoteFileSystem/TOFUHostKeyValidator.h"

#include "Infrastructure/RemoteFileSystem/SSHHostKeyFingerprint.h"

TOFUHostKeyValidator::TOFUHostKeyValidator(const QString& host, int port,
                                           std::shared_ptr<HostKeyStore> store,
                                           HostKeyQuestionHandler ask)
    : m_host(host)
    , m_port(port)
    , m_store(std::move(store))
    , m_ask(std::move(ask))
{
}

bool TOFUHostKeyValidator::check(const QByteArray& keyBlob)
{
    const auto [fingerprint, algorithm] = SSHHostKeyFingerprint::compute(keyBlob);
    HostKeyStore::Verdict verdict =
        m_store->verify(m_host, m_port, fingerprint, algorithm, false).result();
    if (verdict.kind == HostKeyStore::Verdict::Kind::firstUse) {
        const bool trusted = m_ask && m_ask({m_host, m_port, algorithm, fingerprint});
        if (!trusted) {
            remember({Outcome::Kind::untrusted, fingerprint, algorithm, {}, {}});
            return false;
        }
        // Another connection may have pinned a key meanwhile: the store's verdict holds.
        verdict = m_store->verify(m_host, m_port, fingerprint, algorithm).result();
    } else if (verdict.kind == HostKeyStore::Verdict::Kind::match) {
        // Refreshes the pin's last-seen date.
        verdict = m_store->verify(m_host, m_port, fingerprint, algorithm).result();
    }
    const Outcome outcome = record(verdict, fingerprint, algorithm);
    return outcome.kind == Outcome::Kind::firstUse || outcome.kind == Outcome::Kind::match;
}

std::optional<TOFUHostKeyValidator::Outcome> TOFUHostKeyValidator::outcome() const
{
    std::lock_guard lock(m_lock);
    return m_outcome;
}

TOFUHostKeyValidator::Outcome TOFUHostKeyValidator::record(const HostKeyStore::Verdict& verdict,
                                                           const QString& presented,
                                                           const QString& keyType)
{
    Outcome outcome;
    outcome.presented = presented;
    outcome.keyType = keyType;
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
    remember(outcome);
    return outcome;
}

void TOFUHostKeyValidator::remember(const Outcome& outcome)
{
    std::lock_guard lock(m_lock);
    m_outcome = outcome;
}
