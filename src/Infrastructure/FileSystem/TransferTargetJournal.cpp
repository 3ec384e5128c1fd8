#include "Infrastructure/FileSystem/TransferTargetJournal.h"

#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace TransferTargetJournal {

namespace {

constexpr qsizetype kKeptFolders = 200;

QMutex journalMutex;

// A folder and the device of its volume ("major:minor" as the mount table writes it; empty when
// it could not be read), by which a folder that cannot be reached is told apart: on a volume that
// is not mounted it is kept, on a mounted one it was removed.
struct Noted {
    QString folder;
    QString device;
};

QString journalPath()
{
    return AppFolders::applicationSupport() + QStringLiteral("/transfer-targets");
}

QString deviceOf(const QString& folder)
{
    const auto info = FileStatus::followed(folder);
    if (!info)
        return {};
    return QStringLiteral("%1:%2").arg(major(info->st_dev)).arg(minor(info->st_dev));
}

// One folder per line: the device, a tab and the encoded path (a path alone in the form before
// devices were noted). A path holding a line break cannot be noted and is left out.
QList<Noted> readNoted()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Noted> result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.startsWith('/') ? -1 : line.indexOf('\t');
        const QByteArray path = tab < 0 ? line : line.mid(tab + 1);
        // Only absolute paths were ever noted; anything else is damage, never a folder to sweep.
        if (!path.startsWith('/'))
            continue;
        result.append({QFile::decodeName(path),
                       tab < 0 ? QString() : QString::fromLatin1(line.left(tab))});
    }
    return result;
}

void writeNoted(const QList<Noted>& list)
{
    QSaveFile file(journalPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const Noted& noted : list)
        file.write(noted.device.toLatin1() + '\t' + QFile::encodeName(noted.folder) + '\n');
    file.commit();
}

QSet<QString> mountedDevices()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QSet<QString> devices;
    if (table.open(QIODevice::ReadOnly)) {
        for (const MountEntry& entry : MountTable::parse(table.readAll()))
            devices.insert(entry.device);
    }
    return devices;
}

} // namespace

void record(const QStringList& folders)
{
    const QMutexLocker lock(&journalMutex);
    QList<Noted> list = readNoted();
    bool changed = false;
    for (const QString& folder : folders) {
        if (folder.contains(u'\n'))
            continue;
        const Noted noted{folder, deviceOf(folder)};
        if (!list.isEmpty() && list.last().folder == folder && list.last().device == noted.device)
            continue;
        list.removeIf([&](const Noted& other) { return other.folder == folder; });
        list << noted;
        changed = true;
    }
    if (list.size() > kKeptFolders)
        list = list.mid(list.size() - kKeptFolders);
    if (changed)
        writeNoted(list);
}

QStringList folders()
{
    const QMutexLocker lock(&journalMutex);
    QStringList result;
    for (const Noted& noted : readNoted())
        result << noted.folder;
    return result;
}

void sweepRecorded()
{
    const QMutexLocker lock(&journalMutex);
    QList<Noted> unreached;
    QSet<QString> mounted;
    bool mountsRead = false;
    for (const Noted& noted : readNoted()) {
        const auto info = FileStatus::followed(noted.folder);
        if (info && S_ISDIR(info->st_mode)) {
            AtomicCopy::sweepTempFiles(noted.folder);
            continue;
        }
        if (!mountsRead) {
            mounted = mountedDevices();
            mountsRead = true;
        }
        if (!noted.device.isEmpty() && !mounted.contains(noted.device))
            unreached << noted;
    }
    if (unreached.isEmpty())
        QFile::remove(journalPath());
    else
        writeNoted(unreached);
}

} // namespace TransferTargetJournal
