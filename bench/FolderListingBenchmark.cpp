// Lists a generated folder of many files through the file-system repository and sorts it in the
// file list model; prints time and peak memory beside `ls -f`, `ls -la` and `find -maxdepth 1` on
// the same folder, and the heap one listed item holds (its record and everything it owns), in a
// fresh listing and in the model.
//
// The repository listing, a tab's whole reload (list, sort, publish, in a fresh model as a tab
// opening the folder) and `ls -la` also run in alternating turns (median and range, the load
// printed before and after), since a machine shared with other work moves single figures.
//
// Usage: FolderListingBenchmark [file count (100000)] [folder (a new temporary one)] [turns (7)]

#include "BenchReport.h"

#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/FileSystem/FileSystemRepository.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/ComputePool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Files of varied names and sizes (0 to 4 KiB), so that name and size sorts have work to do.
bool generate(const QString& folder, int count)
{
    QDir().mkpath(folder);
    const QByteArray block(4096, 'x');
    for (int index = 0; index < count; ++index) {
        const QByteArray name = QFile::encodeName(QStringLiteral("%1/Report %2 draft-%3.txt")
                                                      .arg(folder)
                                                      .arg(index * 7919 % count)
                                                      .arg(index));
        const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        const ssize_t written = ::write(descriptor, block.constData(), size_t(index % 4097));
        ::close(descriptor);
        if (written < 0)
            return false;
    }
    return true;
}

// Bytes of heap in use now, small blocks and mapped ones.
qint64 heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

QByteArray machineLoad()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

QString medianAndRange(std::vector<qint64> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 ms (%2–%3)").arg(ms[ms.size() / 2]).arg(ms.front()).arg(ms.back());
}

qint64 timedShell(const QString& command)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(-1);
    return clock.elapsed();
}

void runReference(const char* label, const QString& command)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    process.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    std::printf("%-40s %7lld ms  peak %6.1f MiB  entries=%s (tools' own peak)\n", label,
                static_cast<long long>(clock.elapsed()),
                double(BenchReport::peakResidentKiB(RUSAGE_CHILDREN)) / 1024.0, qPrintable(output));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/folder-listing-XXXXXX"));
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path() + "/files";
    const bool reuse = argc > 2 && QDir(folder).exists();

    QElapsedTimer clock;
    clock.start();
    if (!reuse && !generate(folder, count)) {
        std::fprintf(stderr, "cannot create the files in %s\n", qPrintable(folder));
        return 1;
    }
    std::printf("folder %s (%s)\n", qPrintable(folder), reuse ? "reused" : "generated");
    if (!reuse)
        BenchReport::step("generating", clock.elapsed(), QStringLiteral("%1 files").arg(count));

    const QString quoted = QStringLiteral("'") + folder + QStringLiteral("'");
    runReference("reference: ls -f | wc -l", QStringLiteral("ls -f %1 | wc -l").arg(quoted));
    runReference("reference: ls -la | wc -l", QStringLiteral("ls -la %1 | wc -l").arg(quoted));
    runReference("reference: find -maxdepth 1 | wc -l",
                 QStringLiteral("find %1 -maxdepth 1 | wc -l").arg(quoted));

    // A tab's reload: listed, sorted and published to the model.
    const auto reload = [](FileListViewModel& model) {
        QEventLoop loop;
        QFuture<void> load = model.reload();
        load.then(&loop, [&loop] { loop.quit(); });
        if (!load.isFinished())
            loop.exec();
    };
    FileListViewModel model(QUrl::fromLocalFile(folder), std::make_shared<FileSystemRepository>());
    clock.restart();
    reload(model);
    BenchReport::step("model reload (list, sort, publish)", clock.elapsed(),
                      QStringLiteral("items=%1").arg(model.items().size()));

    // The heap a fresh listing keeps: its items and everything they own. The load's own
    // leftovers (the unsorted listing, the sort keys) are freed on the pools first.
    ComputePool::instance()->waitForDone();
    BlockingWorkPool::instance()->waitForDone();
    const qint64 heapBefore = heapInUse();
    clock.restart();
    const QList<FileItem> listed = FileSystemRepository::listFolder(folder, false);
    const qint64 listingMilliseconds = clock.elapsed();
    const qint64 listingHeap = heapInUse() - heapBefore;
    BenchReport::step("repository listing (FileItems)", listingMilliseconds,
                      QStringLiteral("items=%1, %2 bytes per item (record %3)")
                          .arg(listed.size())
                          .arg(listed.isEmpty() ? 0 : listingHeap / listed.size())
                          .arg(sizeof(FileItem)));

    for (const FileListColumn column : {FileListColumn::name, FileListColumn::size,
                                        FileListColumn::modified, FileListColumn::kind}) {
        clock.restart();
        const QList<FileItem> sorted =
            FileListViewModel::sorted(listed, FileListSortDescriptor{column, true});
        BenchReport::step(
            qPrintable(QStringLiteral("sort by %1").arg(rawName(column))), clock.elapsed(),
            QStringLiteral("first '%1'").arg(sorted.isEmpty() ? QString() : sorted[0].name));
    }

    const int turns = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 7;
    std::printf("alternating turns: %d; load before: %s\n", turns, machineLoad().constData());
    std::vector<qint64> ours;
    std::vector<qint64> reloads;
    std::vector<qint64> lsLong;
    for (int turn = 0; turn < turns; ++turn) {
        clock.restart();
        const qsizetype listedCount = FileSystemRepository::listFolder(folder, false).size();
        ours.push_back(clock.elapsed());
        if (listedCount != count && !reuse)
            std::printf("listed %lld of %d\n", static_cast<long long>(listedCount), count);
        {
            FileListViewModel tab(QUrl::fromLocalFile(folder),
                                  std::make_shared<FileSystemRepository>());
            clock.restart();
            reload(tab);
            reloads.push_back(clock.elapsed());
        }
        // The tab's leftovers are freed before the next figure.
        ComputePool::instance()->waitForDone();
        lsLong.push_back(timedShell(QStringLiteral("ls -la %1 > /dev/null").arg(quoted)));
    }
    const auto ratio = [&lsLong](std::vector<qint64> figures) {
        std::sort(figures.begin(), figures.end());
        std::sort(lsLong.begin(), lsLong.end());
        return double(figures[figures.size() / 2])
               / double(std::max<qint64>(lsLong[lsLong.size() / 2], 1));
    };
    std::printf("a tab's whole reload (list, sort, publish) %s: %.2f x ls -la; of it the "
                "repository listing %s: %.2f x; ls -la %s; load after: %s\n",
                qPrintable(medianAndRange(reloads)), ratio(reloads),
                qPrintable(medianAndRange(ours)), ratio(ours), qPrintable(medianAndRange(lsLong)),
                machineLoad().constData());

    // The items are read on the app's compute pool: how the listing scales with its threads.
    const int poolThreads = ComputePool::instance()->maxThreadCount();
    for (const int threads : {1, 2, 4, 8, 16}) {
        ComputePool::instance()->setMaxThreadCount(threads);
        std::vector<qint64> listing;
        for (int turn = 0; turn < turns; ++turn) {
            clock.restart();
            FileSystemRepository::listFolder(folder, false);
            listing.push_back(clock.elapsed());
        }
        std::printf("repository listing on %2d pool threads %s\n", threads,
                    qPrintable(medianAndRange(listing)));
    }
    ComputePool::instance()->setMaxThreadCount(poolThreads);

    // Items build their URLs on demand: what that costs for a whole listing.
    clock.restart();
    qsizetype localURLs = 0;
    for (const FileItem& item : listed)
        localURLs += item.url().isLocalFile() ? 1 : 0;
    BenchReport::step("build every item's URL", clock.elapsed(),
                      QStringLiteral("urls=%1").arg(localURLs));

    // What the model's own list holds: the heap it gives back when emptied.
    const qsizetype modelCount = model.items().size();
    const qint64 heapWithModelItems = heapInUse();
    model.setItems({});
    // A long listing is freed on the pool once the queued work has run.
    QCoreApplication::sendPostedEvents();
    ComputePool::instance()->waitForDone();
    if (modelCount > 0)
        std::printf("%-44s %7lld bytes per item\n", "heap of the model's items",
                    static_cast<long long>((heapWithModelItems - heapInUse()) / modelCount));

    if (!reuse) {
        clock.restart();
        FileSystemRepository().removeItem(QUrl::fromLocalFile(folder)).waitForFinished();
        BenchReport::step("removing the generated folder", clock.elapsed());
    }
    return 0;
}
