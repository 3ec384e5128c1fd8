// Feeds arbitrary bytes to the SSH host-key store as its "hostkeys.json". A file it cannot read
// makes every verdict `storeUnreadable` and is never changed; one it reads answers a server by
// its pin, and what it writes back reads the same pin.

#include "FuzzSupport.h"

#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include <QDateTime>

using namespace FuzzSupport;

namespace {

const QString host = QStringLiteral("server.example");
constexpr int port = 22;
const QString fingerprint = QStringLiteral("SHA256:fuzz");

HostKeyStore::Clock fixedClock()
{
    return [] { return QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC); };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = freshFolder(QStringLiteral("hostkeys"));
    const QString path = folder + QStringLiteral("/hostkeys.json");
    const QByteArray input = bytes(data, size);
    writeFile(path, input);

    using Kind = HostKeyStore::Verdict::Kind;
    std::optional<HostKeyStore::PinnedKey> before;
    HostKeyStore::Verdict verdict;
    {
        HostKeyStore store(path, fixedClock());
        before = store.pinnedKey(host, port).result();
        verdict = store.verify(host, port, fingerprint, QStringLiteral("ssh-ed25519")).result();
    }
    if (verdict.kind == Kind::storeUnreadable) {
        require(!before, "an unreadable store names no pin");
        require(readFile(path) == input, "an unreadable store is left as it is");
        return 0;
    }
    require(verdict.kind == (!before ? Kind::firstUse
                             : before->fingerprint == fingerprint ? Kind::match
                                                                  : Kind::mismatch),
            "the verdict follows the pin");
    HostKeyStore reread(path, fixedClock());
    const std::optional<HostKeyStore::PinnedKey> after = reread.pinnedKey(host, port).result();
    require(after.has_value(), "the written store reads back");
    require(after->fingerprint == (before ? before->fingerprint : fingerprint),
            "a pin is kept, or the first key is pinned");
    return 0;
}
