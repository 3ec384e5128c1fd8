#include "Infrastructure/Thumbnails/DesktopThumbnailer.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/RegularFile.h"
#include "Infrastructure/Platform/ProgramCommand.h"
#include "Infrastructure/Thumbnails/FreedesktopThumbnailCache.h"
#include "Infrastructure/Thumbnails/ThumbnailerEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QSet>
#include <QTemporaryFile>
#include <QTimer>

namespace DesktopThumbnailer {

namespace {

const QString kService = QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1");
const QString kPath = QStringLiteral("/org/freedesktop/thumbnails/Thumbnailer1");
const QString kInterface = QStringLiteral("org.freedesktop.thumbnails.Thumbnailer1");

QMutex busNameLock;
QString busName;

QDBusConnection bus()
{
    QMutexLocker lock(&busNameLock);
    return busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName);
}

int remainingMilliseconds(const QDeadlineTimer& deadline)
{
    return int(std::max<qint64>(1, deadline.remainingTime()));
}

// A method call answered within the deadline; none for an error or no answer.
std::optional<QList<QVariant>> ask(QDBusConnection& connection, const QString& service,
                                   const QString& path, const QString& interface,
                                   const QString& method, const QList<QVariant>& arguments,
                                   const QDeadlineTimer& deadline)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = connection.call(call, QDBus::Block, remainingMilliseconds(deadline));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

// Collects the service's "Finished" signals on the thread that waits for them.
class FinishedSignals : public QObject {
    Q_OBJECT
public:
    QSet<uint> handles;
    QEventLoop* waiting = nullptr;

public slots:
    void finished(uint handle)
    {
        handles.insert(handle);
        if (waiting)
            waiting->quit();
    }
};

// The flavour to ask the service for: the wanted one when it offers it, else its largest.
std::optional<QString> serviceFlavor(QDBusConnection& connection,
                                     const FreedesktopThumbnailCache::Flavor& wanted,
                                     const QDeadlineTimer& deadline)
{
    const std::optional<QList<QVariant>> flavors =
        ask(connection, kService, kPath, kInterface, QStringLiteral("GetFlavors"), {}, deadline);
    if (!flavors || flavors->isEmpty())
        return std::nullopt;
    const QStringList offered = flavors->first().toStringList();
    if (offered.contains(QLatin1String(wanted.folder)))
        return QString::fromLatin1(wanted.folder);
    for (const char* larger : {"xx-large", "x-large", "large", "normal"}) {
        if (offered.contains(QLatin1String(larger)))
            return QString::fromLatin1(larger);
    }
    return std::nullopt;
}

// What the service said it takes: asked once per bus connection for a while, not for every file.
struct ServiceSupport {
    QDeadlineTimer expiry;
    QSet<QString> types; // local files' types; empty when no service runs or can be started
};
constexpr std::chrono::minutes kSupportLifetime{1};
QMutex supportLock;
QHash<QString, ServiceSupport> supportByConnection;

// The types the service takes for local files; none when it is not there, nullopt when the bus
// did not answer in time (not remembered).
std::optional<QSet<QString>> askSupport(QDBusConnection& connection,
                                        const QDeadlineTimer& deadline)
{
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QString busPath = QStringLiteral("/org/freedesktop/DBus");
    const std::optional<QList<QVariant>> owned = ask(
        connection, daemon, busPath, daemon, QStringLiteral("NameHasOwner"), {kService}, deadline);
    if (!owned || owned->isEmpty())
        return std::nullopt;
    bool present = owned->first().toBool();
    if (!present) {
        const std::optional<QList<QVariant>> activatable =
            ask(connection, daemon, busPath, daemon, QStringLiteral("ListActivatableNames"), {},
                deadline);
        if (!activatable || activatable->isEmpty())
            return std::nullopt;
        present = activatable->first().toStringList().contains(kService);
    }
    if (!present)
        return QSet<QString>();
    const std::optional<QList<QVariant>> supported =
        ask(connection, kService, kPath, kInterface, QStringLiteral("GetSupported"), {}, deadline);
    if (!supported || supported->size() < 2)
        return std::nullopt;
    const QStringList schemes = supported->at(0).toStringList();
    const QStringList types = supported->at(1).toStringList();
    QSet<QString> local;
    for (qsizetype index = 0; index < std::min(schemes.size(), types.size()); ++index) {
        if (schemes.at(index) == QLatin1String("file"))
            local.insert(types.at(index));
    }
    return local;
}

// Whether the service is running or can be started, and thumbnails local files of the type.
bool serviceSupports(QDBusConnection& connection, const QString& mimeType,
                     const QDeadlineTimer& deadline)
{
    if (!connection.isConnected())
        return false;
    {
        QMutexLocker lock(&supportLock);
        const auto known = supportByConnection.constFind(connection.name());
        if (known != supportByConnection.cend() && !known->expiry.hasExpired())
            return known->types.contains(mimeType);
    }
    const std::optional<QSet<QString>> types = askSupport(connection, deadline);
    if (!types)
        return false;
    QMutexLocker lock(&supportLock);
    supportByConnection.insert(connection.name(),
                               {QDeadlineTimer(kSupportLifetime), *types});
    return types->contains(mimeType);
}

// Queues the file with the service and waits for its end of the job; the service writes the
// cache itself.
void askService(QDBusConnection& connection, const QString& path, const QString& mimeType,
                const QString& flavor, const QDeadlineTimer& deadline)
{
    FinishedSignals collector;
    if (!connection.connect(kService, kPath, kInterface, QStringLiteral("Finished"), &collector,
                            SLOT(finished(uint))))
        return;
    const QString uri = QString::fromLatin1(FreedesktopThumbnailCache::uri(path));
    const std::optional<QList<QVariant>> queued =
        ask(connection, kService, kPath, kInterface, QStringLiteral("Queue"),
            {QStringList{uri}, QStringList{mimeType}, flavor, QStringLiteral("foreground"),
             QVariant::fromValue(uint(0))},
            deadline);
    if (queued && !queued->isEmpty()) {
        const uint handle = queued->first().toUInt();
        QEventLoop loop;
        collector.waiting = &loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        while (!collector.handles.contains(handle) && !deadline.hasExpired()) {
            limit.start(remainingMilliseconds(deadline));
            loop.exec();
        }
        collector.waiting = nullptr;
    }
    connection.disconnect(kService, kPath, kInterface, QStringLiteral("Finished"), &collector,
                          SLOT(finished(uint)));
}

// Runs one installed thumbnailer into a temporary file of the cache folder and stores what it
// made; false when it failed, made nothing or ran out of time (then it is killed).
bool runEntry(const ThumbnailerEntry& entry, const QString& path, const QString& mimeType,
              const FreedesktopThumbnailCache::Flavor& flavor, const QDeadlineTimer& deadline)
{
    const QString folder = FreedesktopThumbnailCache::flavorFolder(flavor);
    if (folder.isEmpty())
        return false;
    QTemporaryFile output(folder + QStringLiteral("/.tessaplume-made-XXXXXX.png"));
    if (!output.open())
        return false;
    output.close();
    // The file's name goes to the program as its bytes, the URI percent-encoding the same bytes.
    const QList<QByteArray> command =
        entry.arguments(FileNameBytes::fromText(path), FreedesktopThumbnailCache::uri(path),
                        QFile::encodeName(output.fileName()), flavor.pixels);
    if (command.isEmpty())
        return false;
    const ProgramCommand::Outcome outcome =
        ProgramCommand::run({command.first(), command.mid(1), {}}, deadline);
    if (outcome.exitCode != 0)
        return false;
    const std::unique_ptr<QFile> made = RegularFile::open(output.fileName());
    if (!made)
        return false;
    const QImage picture = QImageReader(made.get()).read();
    return !picture.isNull() && FreedesktopThumbnailCache::store(path, picture, flavor, mimeType);
}

bool cached(const QString& path, const FreedesktopThumbnailCache::Flavor& flavor)
{
    const std::optional<QImage> found = FreedesktopThumbnailCache::lookup(path);
    return found && std::max(found->width(), found->height()) >= std::min(flavor.pixels, 128);
}

} // namespace

bool generate(const QString& path, const QString& mimeType, int maxPixel,
              std::chrono::milliseconds timeLimit)
{
    if (mimeType.isEmpty() || !RegularFile::open(path)
        || FreedesktopThumbnailCache::hasFailed(path))
        return false;
    const QDeadlineTimer deadline(timeLimit);
    const FreedesktopThumbnailCache::Flavor flavor = FreedesktopThumbnailCache::flavorFor(maxPixel);
    QDBusConnection connection = bus();
    bool asked = false;
    if (serviceSupports(connection, mimeType, deadline)) {
        if (const std::optional<QString> offered = serviceFlavor(connection, flavor, deadline)) {
            askService(connection, path, mimeType, *offered, deadline);
            asked = true;
            if (cached(path, flavor))
                return true;
        }
    }
    for (const ThumbnailerEntry& entry : ThumbnailerEntry::installed()) {
        if (deadline.hasExpired())
            break;
        if (!entry.handles(mimeType))
            continue;
        asked = true;
        if (runEntry(entry, path, mimeType, flavor, deadline))
            return true;
    }
    // Only a thumbnailer that tried and failed says something about the file.
    if (asked)
        FreedesktopThumbnailCache::recordFailure(path);
    return false;
}

void setBusConnectionName(const QString& name)
{
    {
        QMutexLocker lock(&busNameLock);
        busName = name;
    }
    QMutexLocker lock(&supportLock);
    supportByConnection.clear();
}

} // namespace DesktopThumbnailer

#include "DesktopThumbnailer.moc"
