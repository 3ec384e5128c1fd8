#include "Infrastructure/FileSystem/TransferTargetJournal.h"

#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/FileStatus.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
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

// A device as `deviceOf` writes it: "major:minor", or empty when it could not be read.
bool isDevice(const QByteArray& text)
{
    if (text.isEmpty())
        return true;
    const qsizetype colon = text.indexOf(':');
    const auto digits = [](const QByteArray& part) {
        return !part.isEmpty()
               && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return colon > 0 && digits(text.left(colon)) && digits(text.mid(colon + 1));
}

// What a journal that will be rewritten or removed does with damage: it names temporaries to
// sweep, so it is kept for the user rather than lost with the rewrite.
enum class Damage { ignore, keepAside };

struct Journal {
    QList<Noted> noted;
    // False when a damaged journal could not be moved aside: it is then neither rewritten nor
    // removed.
    bool writable = true;
};

// One folder per line: the device, a tab and the encoded path (a path alone in the form before
// devices were noted). A path holding a line break cannot be noted and is left out. A line of
// the device form whose path is not absolute is one an earlier build wrote for a copy into a
// relative folder: it names no place that can be found again and is left out, but the journal is
// sound. Lines that have neither form, or a last line without its end (a torn write), are damage:
// never a folder to sweep, and with `keepAside` the file is moved aside and logged; the readable
// folders are still given, to be swept of temporaries of the exact form only, as always.
Journal readJournal(Damage damage = Damage::ignore)
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    QList<QByteArray> lines = bytes.split('\n');
    // The last line is complete when the file ends with a line break (then it is empty).
    qsizetype damagedLines = lines.takeLast().isEmpty() ? 0 : 1;
    QList<Noted> result;
    for (const QByteArray& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.startsWith('/') ? -1 : line.indexOf('\t');
        const QByteArray path = tab < 0 ? line : line.mid(tab + 1);
        const QByteArray device = tab < 0 ? QByteArray() : line.left(tab);
        if ((tab < 0 && !path.startsWith('/')) || !isDevice(device) || path.contains('\0')) {
            ++damagedLines;
            continue;
        }
        // Only an absolute folder is ever swept: a relative one would be taken from wherever
        // the app was started.
        if (path.startsWith('/'))
            result.append({QFile::decodeName(path), QString::fromLatin1(device)});
    }
    if (damagedLines == 0 || damage == Damage::ignore)
        return {result};
    const QString aside = DamagedFile::moveAside(journalPath());
    AppLog::error(LogCategory::transfer,
                  QStringLiteral("transfer-target journal damaged (%1 unreadable lines), ")
                          .arg(damagedLines)
                      + (aside.isEmpty() ? QStringLiteral("could not be moved aside")
                                         : QStringLiteral("kept as ") + aside)
                      + QStringLiteral("; the %1 folders it still names are kept")
                            .arg(result.size()));
    return {result, !aside.isEmpty()};
}

QList<Noted> readNoted()
{
    return readJournal().noted;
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
    const Journal journal = readJournal(Damage::keepAside);
    if (!journal.writable)
        return;
    QList<Noted> list = journal.noted;
    // A damaged journal was moved aside: what could be read of it is written anew.
    bool changed = !list.isEmpty() && !FileStatus::exists(journalPath());
    for (const QString& folder : folders) {
        // Only what the reader takes for a folder to sweep is noted.
        if (folder.contains(u'\n') || !folder.startsWith(u'/'))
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
    const Journal journal = readJournal(Damage::keepAside);
    for (const Noted& noted : journal.noted) {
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
    if (!journal.writable)
        return;
    if (unreached.isEmpty())
        QFile::remove(journalPath());
    else
        writeNoted(unreached);
}

} // namespace TransferTargetJournal
