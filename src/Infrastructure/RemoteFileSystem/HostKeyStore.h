#pragma once

#include "Infrastructure/Platform/SerialQueue.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Trust on first use for SSH host keys: the fingerprint each server presented first, kept in
// memory and in "hostkeys.json" (one member per "host:port", dates as seconds since 2001).
// A serialised worker: every request runs on its own queue and returns a future; none fails.
//
// Only a missing file means "no pins". A file that exists but cannot be read or decoded is left
// untouched (a copy goes to "hostkeys.json.corrupt-" + the UTC time for inspection, one of its own
// for each damaged content, never overwriting an earlier one) and every verdict is
// `storeUnreadable` until it can be read: a damaged trust file must not turn every server into a
// first use. Loading is tried again on the next request while it fails.
class HostKeyStore {
public:
    struct PinnedKey {
        QString fingerprint;
        QString algorithm;
        QDateTime firstSeenAt;
        QDateTime lastSeenAt;

        bool operator==(const PinnedKey&) const = default;
    };

    struct Verdict {
        enum class Kind { mismatch, firstUse, match, storeUnreadable };

        Kind kind = Kind::firstUse;
        // The pin in force, for `mismatch`.
        std::optional<PinnedKey> stored;
        // Why the trust file could not be used, for `storeUnreadable`.
        QString problem;
    };

    using Clock = std::function<QDateTime()>;

    // `filePath` empty: "hostkeys.json" in the app data folder. Reads nothing yet.
    explicit HostKeyStore(const QString& filePath = {}, Clock clock = {});
    ~HostKeyStore();

    // The process-wide store at the default location.
    static std::shared_ptr<HostKeyStore> shared();

    const QString& filePath() const { return m_filePath; }

    // Pins a new server (`firstUse`), refreshes lastSeenAt of an equal key (`match`), and changes
    // nothing for a different key (`mismatch` with the pin in force). With `pinUnknown` false a
    // new server is only reported (`firstUse`), not pinned: the caller asks the user first.
    QFuture<Verdict> verify(const QString& host, int port, const QString& fingerprint,
                            const QString& algorithm, bool pinUnknown = true);
    // Forgets one server's pin; writes the file only when a pin was removed.
    QFuture<void> resetTrust(const QString& host, int port);
    QFuture<std::optional<PinnedKey>> pinnedKey(const QString& host, int port);

    // "host:port" with the host trimmed of white space and control characters and lower-cased.
    static QString storeKey(const QString& host, int port);

private:
    // The following run on the queue only.
    bool loadIfNeeded();
    void persist();
    // Returns the copy's path; empty when it could not be written.
    QString keepCorruptCopy(const QByteArray& contents) const;

    QString m_filePath;
    Clock m_clock;
    QHash<QString, PinnedKey> m_pins;
    bool m_loaded = false;
    QString m_loadProblem;
    SerialQueue m_queue;
};
