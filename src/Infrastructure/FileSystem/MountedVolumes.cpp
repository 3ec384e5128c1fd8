#include "Infrastructure/FileSystem/MountedVolumes.h"

#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/CurrentMountTable.h"
#include "Infrastructure/FileSystem/DiskService.h"
#include "Infrastructure/FileSystem/FileSystemLabel.h"
#include "Infrastructure/FileSystem/MountTable.h"

#include <QFile>
#include <QStorageInfo>

namespace {

QString lastVolumeComponent(const QString& path)
{
    const QString last = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return last.isEmpty() ? path : last;
}

} // namespace

namespace MountedVolumes {

QList<QUrl> urls(const QString& mountInfoPath)
{
    QFile table(mountInfoPath);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QList<QUrl> volumes;
    for (const MountEntry& entry : MountTable::parse(table.readAll())) {
        if (!MountTable::isVolume(entry) || entry.mountPoint.contains(QLatin1String("/.")))
            continue;
        const QUrl url = QUrl::fromLocalFile(entry.mountPoint);
        if (!volumes.contains(url))
            volumes.append(url);
    }
    return volumes;
}

QString name(const QUrl& volume)
{
    const QString path = volume.toLocalFile();
    QByteArray device;
    if (FileNameBytes::carriesBytes(path)) {
        // QStorageInfo reaches another path when the name is not UTF-8: the kernel's table
        // names the device by the mount point's bytes.
        const std::shared_ptr<const QList<MountEntry>> table = CurrentMountTable::entries();
        if (const std::optional<MountEntry> mount =
                table ? MountTable::mountOf(*table, path) : std::nullopt)
            device = FileNameBytes::fromText(mount->source);
    } else {
        const QStorageInfo storage(path);
        // The device manager's links name labelled disks; the disk service knows the others and
        // the volumes it mounted itself; where neither runs, the file system itself says.
        if (const QString label = storage.name(); !label.isEmpty())
            return label;
        device = storage.device();
    }
    if (const QString label = DiskService::label(device); !label.isEmpty())
        return label;
    if (device.startsWith("/dev/"))
        if (const QString label = FileSystemLabel::read(device); !label.isEmpty())
            return label;
    return FileNameBytes::displayed(lastVolumeComponent(path));
}

} // namespace MountedVolumes
