// Copies a tree of many small files and a few large ones with the copy engine, with `cp -a` and
// with `cp -a` followed by `sync` (as durable as the engine's copy), copies small files selected
// one by one the same three ways, and packs the tree with the archive service and with
// `zip -qr`, printing the times side by side.
//
// Usage: CopyEngineBenchmark [runs (5)] [single]
//   "single" copies the files selected one by one only (for strace and perf).
// The files selected one by one are copied first in each run, so the first run's copy is the
// process's first (as a user's first copy after starting the app) and is shown apart from the
// warm ones.

#include "BenchReport.h"
#include "Domain/Models/FileTransferProgress.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Infrastructure/FileSystem/FileTransferService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <sys/resource.h>

namespace {

constexpr int kSmallFiles = 4000;
constexpr int kLargeFiles = 4;
constexpr qint64 kLargeSize = 64LL * 1024 * 1024;

void makeTree(const QString& root, bool withLargeFiles)
{
    for (int i = 0; i < kSmallFiles; ++i) {
        const QString folder = QDir(root).filePath(QStringLiteral("d%1").arg(i / 100));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("f%1.txt").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1024 + i % 4096, 'x'));
    }
    const QByteArray block(1 << 20, 'y');
    for (int i = 0; withLargeFiles && i < kLargeFiles; ++i) {
        QFile file(QDir(root).filePath(QStringLiteral("large%1.bin").arg(i)));
        file.open(QIODevice::WriteOnly);
        for (qint64 written = 0; written < kLargeSize; written += block.size())
            file.write(block);
    }
}

template <typename T> void wait(const QFuture<T>& future)
{
    QFutureWatcher<T> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeTool(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return -1;
    QProcess process;
    process.setWorkingDirectory(workingDir);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    return seconds(timer);
}

void printRow(const char* what, double ours, double reference, const char* tool)
{
    if (reference < 0)
        std::printf("%-28s %8.3f s   (%s not installed)\n", what, ours, tool);
    else
        std::printf("%-28s %8.3f s   %s: %8.3f s\n", what, ours, tool, reference);
}

// A shell command's time (the tools are the shell's, as a user would type them).
double timeShell(const QString& command, const QString& workingDir)
{
    return timeTool(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, workingDir);
}

// The copies of a run go before the next one, so that every run writes to a disk as full as the
// first one's; the removal is flushed before anything more is timed.
void removeCopies(const QStringList& folders)
{
    for (const QString& folder : folders)
        QDir(folder).removeRecursively();
    ::sync();
}

// The times of every run, ours beside `cp -a` and `cp -a; sync`.
struct Figures {
    QList<double> ours;
    QList<double> cp;
    QList<double> cpSync;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString range(const QList<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1–%2").arg(*low, 0, 'f', 3).arg(*high, 0, 'f', 3);
}

void printFigures(const char* what, const Figures& figures)
{
    std::printf("%-26s engine %.3f s (%s)   cp -a %.3f s (%s)   cp -a; sync %.3f s (%s)   "
                "engine / (cp -a; sync) %.2f\n",
                what, median(figures.ours), qPrintable(range(figures.ours)), median(figures.cp),
                qPrintable(range(figures.cp)), median(figures.cpSync),
                qPrintable(range(figures.cpSync)), median(figures.ours) / median(figures.cpSync));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    const bool singleOnly = argc > 2 && QByteArray(argv[2]) == "single";
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/copy-bench-XXXXXX"));
    const QDir root(scratch.path());
    makeTree(root.filePath("tree"), !singleOnly);
    std::printf("tree: %d small files, %d files of %lld MiB; %d runs, load %s\n", kSmallFiles,
                kLargeFiles, kLargeSize >> 20, runs, qPrintable(BenchReport::loadAverage()));

    FileTransferService engine;
    FileTransferProgress progress;
    const auto noConflicts = [](const QUrl&) { return FileTransferResolution{}; };
    QStringList singleFiles;
    const QDir firstFolder(root.filePath("tree/d0"));
    for (const QString& name : firstFolder.entryList(QDir::Files))
        singleFiles << firstFolder.filePath(name);

    // Each run starts with nothing left to write back, so that every flush writes only what
    // its own copy wrote; the engine's copies are as durable as `cp -a; sync`.
    Figures tree;
    Figures single;
    for (int run = 0; run < runs; ++run) {
        const QString target = root.filePath(QStringLiteral("run%1").arg(run));
        for (const char* folder : {"ours", "cp", "cp-sync", "single", "single-cp", "single-cp-sync"})
            QDir().mkpath(target + QLatin1Char('/') + QLatin1String(folder));
        ::sync();
        QElapsedTimer timer;
        timer.start();
        // One item per file, as when files are selected one by one.
        FileTransferRequest separate{
            {}, QUrl::fromLocalFile(target + "/single"), FileTransferOperation::copy};
        for (const QString& file : singleFiles)
            separate.sources << QUrl::fromLocalFile(file);
        ::sync();
        timer.restart();
        wait(engine.execute(separate, &progress, noConflicts));
        single.ours << seconds(timer);
        ::sync();
        single.cp << timeShell(QStringLiteral("cp -a tree/d0/* '%1/single-cp/'").arg(target),
                               root.path());
        ::sync();
        single.cpSync << timeShell(
            QStringLiteral("cp -a tree/d0/* '%1/single-cp-sync/' && sync").arg(target), root.path());
        if (!singleOnly) {
            ::sync();
            timer.restart();
            wait(engine.execute({{QUrl::fromLocalFile(root.filePath("tree"))},
                                 QUrl::fromLocalFile(target + "/ours"),
                                 FileTransferOperation::copy},
                                &progress, noConflicts));
            tree.ours << seconds(timer);
            ::sync();
            tree.cp << timeShell(QStringLiteral("cp -a tree '%1/cp/'").arg(target), root.path());
            ::sync();
            tree.cpSync << timeShell(QStringLiteral("cp -a tree '%1/cp-sync/' && sync").arg(target),
                                     root.path());
            removeCopies({target + "/ours", target + "/cp", target + "/cp-sync"});
        }
        QDir(target).removeRecursively();
    }
    std::printf("load at the end %s\n", qPrintable(BenchReport::loadAverage()));
    if (!singleOnly)
        printFigures("copy of the tree", tree);
    std::printf("(%lld files as separate items)\n", qint64(singleFiles.size()));
    printFigures("copy of single files", single);
    if (single.ours.size() > 1) {
        Figures warm = single;
        const double first = warm.ours.takeFirst();
        const double firstCp = warm.cpSync.takeFirst();
        warm.cp.removeFirst();
        std::printf("  the process's first copy %.3f s: %.2f x its cp -a; sync (%.3f s)\n", first,
                    first / firstCp, firstCp);
        printFigures("  the later, warm copies", warm);
    }
    if (singleOnly)
        return 0;

    QElapsedTimer timer;
    timer.start();
    wait(ArchiveService::compress({QUrl::fromLocalFile(root.filePath("tree"))},
                                  QUrl::fromLocalFile(root.path())));
    const double archive = seconds(timer);
    const double zip = timeTool("zip", {"-qr", "theirs.zip", "tree"}, root.path());
    printRow("compress (archive service)", archive, zip, "zip -qr");

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
    return 0;
}
