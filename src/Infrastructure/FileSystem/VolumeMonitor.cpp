#include "Infrastructure/FileSystem/VolumeMonitor.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/CurrentMountTable.h"
#include "Infrastructure/FileSystem/DiskService.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/FileSystem/VolumeError.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/DescriptorContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QSocketNotifier>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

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
    // By the path's bytes: QStorageInfo would look up another path for a name that is not UTF-8.
    struct statvfs status {};
    if (::statvfs(FileNameBytes::fromText(FileNameBytes::localPath(url)).constData(), &status) != 0)
        return std::nullopt;
    const auto unit = static_cast<qint64>(status.f_frsize ? status.f_frsize : status.f_bsize);
    const qint64 total = static_cast<qint64>(status.f_blocks) * unit;
    const qint64 available = static_cast<qint64>(status.f_bavail) * unit;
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
    const std::shared_ptr<const QList<MountEntry>> table = CurrentMountTable::entries();
    return table ? traits(url, *table) : std::nullopt;
}

std::optional<MountEntry> VolumeMonitor::mountOf(const QUrl& url, const QList<MountEntry>& table)
{
    const QString path = FileNameBytes::localPath(url);
    if (path.isEmpty() || !path.startsWith(u'/'))
        return std::nullopt;
    return MountTable::mountOf(table, QDir::cleanPath(path));
}

std::optional<VolumeMonitor::Traits> VolumeMonitor::traits(const QUrl& url,
                                                           const QList<MountEntry>& table)
{
    // The mount table names the volume by its mount point's bytes; QStorageInfo would look up
    // another path for a name that is not UTF-8.
    const std::optional<MountEntry> mount = mountOf(url, table);
    if (!mount)
        return std::nullopt;
    Traits traits;
    traits.isRootFileSystem = mount->mountPoint == QLatin1String("/");
    const QString device = mount->source;
    if (!device.startsWith(QStringLiteral("/dev/")))
        return traits;
    // /sys/class/block/<name> leads to the device in the bus tree; a partition's disk is the
    // folder above it.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    QString node = name.isEmpty()
                       ? QString()
                       : QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (node.isEmpty()) {
        // A device the kernel's tables do not describe: the disk service may know its drive.
        if (const auto drive = DiskService::driveTraits(FileNameBytes::fromText(device))) {
            traits.ejectable = drive->ejectable;
            traits.removable = drive->removable;
            traits.internal = drive->system;
        }
        return traits;
    }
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
    // Errors travel with their own type: QtConcurrent would wrap them unless the promise is
    // given them directly.
    return QtConcurrent::run(BlockingWorkPool::instance(), [url](QPromise<void>& promise) {
        try {
            const std::shared_ptr<const QList<MountEntry>> table = CurrentMountTable::entries();
            const std::optional<MountEntry> mount = table ? mountOf(url, *table) : std::nullopt;
            if (!mount || mount->mountPoint == QLatin1String("/"))
                throw VolumeError(VolumeError::Case::notEjectable);
            DiskService::unmountAndEject(FileNameBytes::fromText(mount->source));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}
