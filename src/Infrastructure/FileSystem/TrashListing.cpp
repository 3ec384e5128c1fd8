#include "Infrastructure/FileSystem/TrashListing.h"

#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/TrashEmptier.h"
#include "Infrastructure/Platform/TrashItemInfo.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <atomic>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const QString& path)
{
    struct stat info {};
    return ::stat(FileNameBytes::fromText(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The home Trash and its two folders, private as the Trash's layout asks; existing ones stay.
void makeHomeTrash(const QString& homeTrash)
{
    QDir().mkpath(QFileInfo(homeTrash).path());
    for (const QString& folder : {homeTrash, homeTrash + QStringLiteral("/files"),
                                  homeTrash + QStringLiteral("/info")})
        ::mkdir(FileNameBytes::fromText(folder).constData(), 0700);
}

std::atomic<TrashListing::VolumeSource> volumeSource{&TrashListing::localVolumes};

bool isHomeItems(const FreedesktopTrash& trash, const QString& folder)
{
    return QDir::cleanPath(folder) == trash.homeTrashPath() + QStringLiteral("/files");
}

} // namespace

namespace TrashListing {

QList<QUrl> localVolumes()
{
    static const QSet<QString> remoteTypes = {
        QStringLiteral("nfs"),     QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb3"),    QStringLiteral("smbfs"),     QStringLiteral("ncpfs"),
        QStringLiteral("9p"),      QStringLiteral("ceph"),      QStringLiteral("glusterfs"),
        QStringLiteral("afs"),     QStringLiteral("davfs"),     QStringLiteral("fuse"),
    };
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QList<QUrl> volumes;
    for (const MountEntry& entry : MountTable::parse(table.readAll())) {
        const QString& type = entry.fileSystemType;
        // "fuseblk" is a local disk (NTFS, exFAT) served in user space; other "fuse." types are
        // network or virtual file systems.
        if (!MountTable::isVolume(entry) || remoteTypes.contains(type)
            || type.startsWith(QStringLiteral("fuse.")))
            continue;
        volumes << QUrl::fromLocalFile(entry.mountPoint);
    }
    return volumes;
}

void setVolumeSource(VolumeSource source)
{
    volumeSource.store(source ? source : &localVolumes);
}

QList<QUrl> volumes()
{
    return volumeSource.load()();
}

QStringList itemFolders(const FreedesktopTrash& trash, const QList<QUrl>& volumes)
{
    makeHomeTrash(trash.homeTrashPath());
    QStringList folders{trash.homeTrashPath() + QStringLiteral("/files")};
    const QString uid = QString::number(::getuid());
    for (const QUrl& volume : volumes) {
        const QString top = QDir::cleanPath(volume.toLocalFile());
        const QString base = top == QLatin1String("/") ? QString() : top;
        for (const QString& candidate :
             {base + QStringLiteral("/.Trash/") + uid, base + QStringLiteral("/.Trash-") + uid}) {
            const QString items = candidate + QStringLiteral("/files");
            if (!folders.contains(items) && isFolder(items) && trash.isTrashFolder(candidate))
                folders << items;
        }
    }
    return folders;
}

QList<FileItem> list(const FreedesktopTrash& trash, const QString& folder, bool includeHidden,
                     const QList<QUrl>& volumes)
{
    const bool home = isHomeItems(trash, folder);
    const QStringList folders = home ? itemFolders(trash, volumes) : QStringList{folder};
    QList<FileItem> items = FileSystemRepository::listFolder(folders.first(), includeHidden);
    for (qsizetype i = 1; i < folders.size(); ++i) {
        try {
            items += FileSystemRepository::listFolder(folders[i], includeHidden);
        } catch (const AppError&) {
            // A volume's Trash that cannot be read now hides only its own items.
        }
    }
    for (FileItem& item : items) {
        const TrashItemInfo::Record record =
            TrashItemInfo::record(item.url().toLocalFile(), trash.homeTrashPath());
        if (record.originalPath)
            item.setTrashOriginalPath(record.originalPath);
        if (record.deletionDate)
            item.setTrashDeletionDate(record.deletionDate);
    }
    return items;
}

QStringList empty(const FreedesktopTrash& trash, const QString& folder,
                  const QList<QUrl>& volumes)
{
    const QStringList folders =
        isHomeItems(trash, folder) ? itemFolders(trash, volumes) : QStringList{folder};
    QStringList failed;
    for (const QString& items : folders)
        failed += TrashEmptier::empty(items);
    return failed;
}

QString emptyFailure(const QStringList& failed)
{
    QStringList shown;
    for (const QString& name : failed)
        shown << FileNameBytes::displayed(name);
    return L10n::format(QStringLiteral("trash.empty.failed %@"),
                        {shown.join(QStringLiteral(", "))});
}

} // namespace TrashListing
