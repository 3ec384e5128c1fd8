#include "Infrastructure/FileSystem/TransferTargetJournal.h"

#include "Infrastructure/FileSystem/AtomicCopy.h"
#include "Infrastructure/Platform/AppFolders.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace TransferTargetJournal {

namespace {

constexpr qsizetype kKeptFolders = 200;

QMutex journalMutex;

QString journalPath()
{
    return AppFolders::applicationSupport() + QStringLiteral("/transfer-targets");
}

// One encoded path per line; a path holding a line break cannot be noted and is left out.
QStringList readFolders()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            result << QFile::decodeName(line);
    }
    return result;
}

void writeFolders(const QStringList& list)
{
    QSaveFile file(journalPath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const QString& folder : list)
        file.write(QFile::encodeName(folder) + '\n');
    file.commit();
}

} // namespace

void record(const QString& folder)
{
    if (folder.contains(u'\n'))
        return;
    const QMutexLocker lock(&journalMutex);
    QStringList list = readFolders();
    if (!list.isEmpty() && list.last() == folder)
        return;
    list.removeAll(folder);
    list << folder;
    if (list.size() > kKeptFolders)
        list = list.mid(list.size() - kKeptFolders);
    writeFolders(list);
}

QStringList folders()
{
    const QMutexLocker lock(&journalMutex);
    return readFolders();
}

void sweepRecorded()
{
    const QMutexLocker lock(&journalMutex);
    for (const QString& folder : readFolders())
        AtomicCopy::sweepTempFiles(folder);
    QFile::remove(journalPath());
}

} // namespace TransferTargetJournal
