#include "Infrastructure/FileSystem/VolumeMonitor.h"

#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/FileSystem/VolumeError.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DescriptorContents.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString udisksService = QStringLiteral("org.freedesktop.UDisks2");

std::optional<bool> readFlag(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray value = file.read(16).trimmed();
    if (value == "1")
        return true;
    if (value == "0")
        return false;
    return std::nullopt;
}

QByteArray readAll(int fd)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return {};
    return descriptorContents(fd).value_or(QByteArray());
}

QVariant dbusProperty(const QString& object, const QString& interface, const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        udisksService, object, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << interface << name;
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(call);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

void callOrThrow(const QString& object, const QString& interface, const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(udisksService, object, interface, method);
    call << QVariantMap();
    // Unmounting flushes the device's buffers: allow it the time that takes.
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 120'000);
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw VolumeError(VolumeError::Case::refused, reply.errorMessage());
}

void unmountAndEject(const QString& path)
{
    const QStorageInfo storage(path);
    const QByteArray device = storage.device();
    if (!storage.isValid() || storage.isRoot() || !device.startsWith("/dev/"))
        throw VolumeError(VolumeError::Case::notEjectable);
    if (!QDBusConnection::systemBus().isConnected())
        throw VolumeError(VolumeError::Case::serviceUnavailable);

    QDBusMessage resolve = QDBusMessage::createMethodCall(
        udisksService, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
        QStringLiteral("org.freedesktop.UDisks2.Manager"), QStringLiteral("ResolveDevice"));
    resolve << QVariantMap{{QStringLiteral("path"), QString::fromLocal8Bit(device)}}
            << QVariantMap();
    const QDBusReply<QList<QDBusObjectPath>> blocks = QDBusConnection::systemBus().call(resolve);
    if (!blocks.isValid()) {
        if (blocks.error().type() == QDBusError::ServiceUnknown)
            throw VolumeError(VolumeError::Case::serviceUnavailable);
        throw VolumeError(VolumeError::Case::refused, blocks.error().message());
    }
    if (blocks.value().isEmpty())
        throw VolumeError(VolumeError::Case::notEjectable);
    const QString block = blocks.value().constFirst().path();

    callOrThrow(block, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                QStringLiteral("Unmount"));
    const QString drive = dbusProperty(block, QStringLiteral("org.freedesktop.UDisks2.Block"),
                                       QStringLiteral("Drive"))
                              .value<QDBusObjectPath>()
                              .path();
    if (drive.isEmpty() || drive == QStringLiteral("/"))
        return;
    const bool ejectable = dbusProperty(drive, QStringLiteral("org.freedesktop.UDisks2.Drive"),
                                        QStringLiteral("Ejectable"))
                               .toBool();
    if (ejectable)
        callOrThrow(drive, QStringLiteral("org.freedesktop.UDisks2.Drive"),
                    QStringLiteral("Eject"));
}

} // namespace

VolumeMonitor::VolumeMonitor(QString mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_mountInfoPath(std::move(mountInfoPath))
{
}

VolumeMonitor::~VolumeMonitor()
{
    stop();
}

void VolumeMonitor::start()
{
    if (m_notifier)
        return;
    m_fd = ::open(QFile::encodeName(m_mountInfoPath).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    m_entries = MountTable::parse(readAll(m_fd));
    // The kernel flags a changed mount table as an exceptional condition (POLLPRI).
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Exception);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &VolumeMonitor::checkMountTable);
}

void VolumeMonitor::stop()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_entries.clear();
}

void VolumeMonitor::checkMountTable()
{
    if (m_fd < 0)
        return;
    QList<MountEntry> entries = MountTable::parse(readAll(m_fd));
    const MountTableChange change = MountTable::diff(m_entries, entries);
    m_entries = std::move(entries);
    if (!change.isEmpty() && m_onChange)
        m_onChange();
}

std::optional<VolumeMonitor::CapacityInfo> VolumeMonitor::capacityInfo(const QUrl& url)
{
    const QStorageInfo storage(url.toLocalFile());
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const qint64 total = storage.bytesTotal();
    const qint64 available = storage.bytesAvailable();
    if (total <= 0 || available < 0)
        return std::nullopt;
    return CapacityInfo{available, total};
}

bool VolumeMonitor::isEjectable(const QUrl& url)
{
    const std::optional<Traits> found = traits(url);
    return found && isEjectable(*found);
}

bool VolumeMonitor::isEjectable(const Traits& traits)
{
    if (traits.isRootFileSystem)
        return false;
    if (traits.ejectable.value_or(false) || traits.removable.value_or(false))
        return true;
    return traits.internal.has_value() && !*traits.internal;
}

std::optional<VolumeMonitor::Traits> VolumeMonitor::traits(const QUrl& url)
{
    const QStorageInfo storage(url.toLocalFile());
    if (!storage.isValid())
        return std::nullopt;
    Traits traits;
    traits.isRootFileSystem = storage.isRoot();
    const QString device = QString::fromLocal8Bit(storage.device());
    if (!device.startsWith(QStringLiteral("/dev/")))
        return traits;
    // /sys/class/block/<name> leads to the device in the bus tree; a partition's disk is the
    // folder above it.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    QString node = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (node.isEmpty())
        return traits;
    if (QFileInfo::exists(node + QStringLiteral("/partition")))
        node = QFileInfo(node).path();
    traits.removable = readFlag(node + QStringLiteral("/removable"));
    const bool onExternalBus = node.contains(QStringLiteral("/usb"))
                               || node.contains(QStringLiteral("/firewire"))
                               || node.contains(QStringLiteral("/thunderbolt"));
    // Virtual devices (loop, device mapper) have no bus and say nothing about it.
    if (node.startsWith(QStringLiteral("/sys/devices/pci")) || onExternalBus)
        traits.internal = !onExternalBus;
    return traits;
}

QFuture<void> VolumeMonitor::eject(const QUrl& url)
{
    const QString path = url.toLocalFile();
    // Errors travel with their own type: QtConcurrent would wrap them unless the promise is
    // given them directly.
    return QtConcurrent::run(BlockingWorkPool::instance(), [path](QPromise<void>& promise) {
        try {
            unmountAndEject(path);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}
