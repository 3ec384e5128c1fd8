#include "Infrastructure/FileSystem/MountedVolumes.h"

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
    const QString label = QStorageInfo(path).name();
    if (!label.isEmpty())
        return label;
    const QString last = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    return last.isEmpty() ? path : last;
}

} // namespace MountedVolumes
