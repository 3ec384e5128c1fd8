#include "Infrastructure/FileSystem/MountedVolumes.h"

#include "Infrastructure/FileSystem/DiskService.h"
#include "Infrastructure/FileSystem/FileSystemLabel.h"
#include "Infrastructure/FileSystem/MountTable.h"

#include <QFile>
#include <QStorageInfo>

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
    const QStorageInfo storage(path);
    // The device manager's links name labelled disks; the disk service knows the others and the
    // volumes it mounted itself; where neither runs, the file system itself says, if readable.
    if (const QString label = storage.name(); !label.isEmpty())
        return label;
    if (const QString label = DiskService::label(storage.device()); !label.isEmpty())
        return label;
    if (storage.device().startsWith("/dev/"))
        if (const QString label = FileSystemLabel::read(storage.device()); !label.isEmpty())
            return label;
    const QString last = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return last.isEmpty() ? path : last;
}

} // namespace MountedVolumes
