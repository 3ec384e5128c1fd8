#include "Infrastructure/RemoteFileSystem/HostKeyStore.h"

#include "Domain/Support/JsonCoding.h"
#include "Domain/Support/JsonWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/RemoteFileSystem/RemoteHostText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

std::optional<HostKeyStore::PinnedKey> decodePin(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue fingerprint = object.value(QLatin1String("fingerprint"));
    const QJsonValue algorithm = object.value(QLatin1String("algorithm"));
    const QJsonValue firstSeen = object.value(QLatin1String("firstSeenAt"));
    const QJsonValue lastSeen = object.value(QLatin1String("lastSeenAt"));
    if (!fingerprint.isString() || !algorithm.isString() || !firstSeen.isDouble()
        || !lastSeen.isDouble())
        return std::nullopt;
    const auto firstSeenAt = JsonCoding::dateFromSecondsSinceReferenceDate(firstSeen.toDouble());
    const auto lastSeenAt = JsonCoding::dateFromSecondsSinceReferenceDate(lastSeen.toDouble());
    if (!firstSeenAt || !lastSeenAt)
        return std::nullopt;
    return HostKeyStore::PinnedKey{fingerprint.toString(), algorithm.toString(), *firstSeenAt,
                                   *lastSeenAt};
}

std::optional<QHash<QString, HostKeyStore::PinnedKey>> decodePins(const QByteArray& contents)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QHash<QString, HostKeyStore::PinnedKey> pins;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto pin = decodePin(it.value());
        if (!pin)
            return std::nullopt;
        pins.insert(it.key(), *pin);
    }
    return pins;
}

} // namespace

HostKeyStore::HostKeyStore(const QString& filePath, Clock clock)
    : m_filePath(filePath.isEmpty()
                     ? AppFolders::applicationSupport() + QStringLiteral("/hostkeys.json")
                     : filePath)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_queue(QStringLiteral("co.quenby.Tessaplume.hostkeys"))
{
}

HostKeyStore::~HostKeyStore() = default;

std::shared_ptr<HostKeyStore> HostKeyStore::shared()
{
    static const auto store = std::make_shared<HostKeyStore>();
    return store;
}

QString HostKeyStore::storeKey(const QString& host, int port)
{
    return RemoteHostText::trimmed(host).toLower() + QLatin1Char(':') + QString::number(port);
}

QFuture<HostKeyStore::Verdict> HostKeyStore::verify(const QString& host, int port,
                                                    const QString& fingerprint,
                                                    const QString& algorithm, bool pinUnknown)
{
    return m_queue.async([this, key = storeKey(host, port), fingerprint, algorithm, pinUnknown] {
        if (!loadIfNeeded())
            return Verdict{Verdict::Kind::storeUnreadable, std::nullopt, m_loadProblem};
        const auto existing = m_pins.find(key);
        if (existing != m_pins.end()) {
            if (existing->fingerprint != fingerprint)
                return Verdict{Verdict::Kind::mismatch, *existing, {}};
            existing->lastSeenAt = m_clock();
            persist();
            return Verdict{Verdict::Kind::match, std::nullopt, {}};
        }
        if (!pinUnknown)
            return Verdict{Verdict::Kind::firstUse, std::nullopt, {}};
        const QDateTime now = m_clock();
        m_pins.insert(key, PinnedKey{fingerprint, algorithm, now, now});
        persist();
        return Verdict{Verdict::Kind::firstUse, std::nullopt, {}};
    });
}

QFuture<void> HostKeyStore::resetTrust(const QString& host, int port)
{
    return m_queue.async([this, key = storeKey(host, port)] {
        if (loadIfNeeded() && m_pins.remove(key) > 0)
            persist();
    });
}

QFuture<std::optional<HostKeyStore::PinnedKey>> HostKeyStore::pinnedKey(const QString& host,
                                                                        int port)
{
    return m_queue.async([this, key = storeKey(host, port)]() -> std::optional<PinnedKey> {
        if (!loadIfNeeded())
            return std::nullopt;
        const auto it = m_pins.constFind(key);
        return it == m_pins.cend() ? std::nullopt : std::optional<PinnedKey>(*it);
    });
}

bool HostKeyStore::loadIfNeeded()
{
    if (m_loaded)
        return true;
    QFile file(m_filePath);
    if (!file.exists()) {
        m_loaded = true;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadProblem = file.errorString();
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("hostkeys.json read failed: ") + m_loadProblem);
        return false;
    }
    const QByteArray contents = file.readAll();
    auto pins = decodePins(contents);
    if (!pins) {
        m_loadProblem = QStringLiteral("not a valid trust file");
        const QString copy = keepCorruptCopy(contents);
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("hostkeys.json decode failed — kept in place, copy in ")
                          + (copy.isEmpty() ? QStringLiteral("(none: it could not be written)")
                                            : QFileInfo(copy).fileName())
                          + QStringLiteral("; SFTP connections refused until it is repaired"));
        return false;
    }
    m_pins = std::move(*pins);
    m_loaded = true;
    m_loadProblem.clear();
    return true;
}

QString HostKeyStore::keepCorruptCopy(const QByteArray& contents) const
{
    // Named as the app's other stores name what they move aside; a file damaged again in the same
    // second gets a number, so that no earlier copy is ever replaced.
    const QFileInfo info(m_filePath);
    const QString prefix = info.fileName() + QStringLiteral(".corrupt-");
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        QFile existing(folder.filePath(name));
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents)
            return existing.fileName();
    }
    const QString stamp = DamagedFile::stampOfNow();
    for (int n = 1; n < 1000; ++n) {
        QFile copy(DamagedFile::asidePath(m_filePath, stamp, n));
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (copy.exists())
                continue;
            return {};
        }
        if (copy.write(contents) != contents.size() || !copy.flush()) {
            copy.remove();
            return {};
        }
        return copy.fileName();
    }
    return {};
}

void HostKeyStore::persist()
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("hostkeys.json persist failed: cannot create ")
                          + info.absolutePath());
        return;
    }
    try {
        QJsonObject root;
        for (auto it = m_pins.cbegin(); it != m_pins.cend(); ++it) {
            root.insert(it.key(), QJsonObject{
                                      {QStringLiteral("algorithm"), it->algorithm},
                                      {QStringLiteral("fingerprint"), it->fingerprint},
                                      {QStringLiteral("firstSeenAt"),
                                       JsonCoding::secondsSinceReferenceDate(it->firstSeenAt)},
                                      {QStringLiteral("lastSeenAt"),
                                       JsonCoding::secondsSinceReferenceDate(it->lastSeenAt)},
                                  });
        }
        QSaveFile file(m_filePath);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(JsonWriter::write(root, JsonWriter::Format::pretty)) < 0
            || !file.commit()) {
            AppLog::error(LogCategory::remoteConnection,
                          QStringLiteral("hostkeys.json persist failed: ") + file.errorString());
        }
    } catch (const std::exception& error) {
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("hostkeys.json persist failed: ")
                          + QString::fromUtf8(error.what()));
    }
}
