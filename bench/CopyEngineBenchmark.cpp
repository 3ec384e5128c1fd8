// Copies a tree of many small files and a few large ones with the copy engine and with `cp -a`,
// copies small files selected one by one (each flushed to disk on its own, the engine's worst
// case), and packs the tree with the archive service and with `zip -qr`, printing the times side
// by side.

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

#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kSmallFiles = 4000;
constexpr int kLargeFiles = 4;
constexpr qint64 kLargeSize = 64LL * 1024 * 1024;

void makeTree(const QString& root)
{
    for (int i = 0; i < kSmallFiles; ++i) {
        const QString folder = QDir(root).filePath(QStringLiteral("d%1").arg(i / 100));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("f%1.txt").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1024 + i % 4096, 'x'));
    }
    const QByteArray block(1 << 20, 'y');
    for (int i = 0; i < kLargeFiles; ++i) {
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/copy-bench-XXXXXX"));
    const QDir root(scratch.path());
    makeTree(root.filePath("tree"));
    QDir().mkpath(root.filePath("ours"));
    std::printf("tree: %d small files, %d files of %lld MiB\n", kSmallFiles, kLargeFiles,
                kLargeSize >> 20);

    FileTransferService engine;
    FileTransferProgress progress;
    QElapsedTimer timer;
    timer.start();
    wait(engine.execute({{QUrl::fromLocalFile(root.filePath("tree"))},
                         QUrl::fromLocalFile(root.filePath("ours")),
                         FileTransferOperation::copy},
                        &progress, [](const QUrl&) { return FileTransferResolution{}; }));
    const double ours = seconds(timer);
    const double cp =
        timeTool("cp", {"-a", root.filePath("tree"), root.filePath("theirs")}, root.path());
    printRow("copy (engine)", ours, cp, "cp -a");

    // One item per file: every file is flushed before it takes its name.
    FileTransferRequest separate{
        {}, QUrl::fromLocalFile(root.filePath("separate")), FileTransferOperation::copy};
    const QDir firstFolder(root.filePath("tree/d0"));
    for (const QString& name : firstFolder.entryList(QDir::Files))
        separate.sources << QUrl::fromLocalFile(firstFolder.filePath(name));
    QDir().mkpath(root.filePath("separate"));
    QDir().mkpath(root.filePath("separate-cp"));
    timer.restart();
    wait(engine.execute(separate, &progress, [](const QUrl&) { return FileTransferResolution{}; }));
    const double separateOurs = seconds(timer);
    QStringList cpArguments{"-a"};
    for (const QUrl& source : separate.sources)
        cpArguments << source.toLocalFile();
    cpArguments << root.filePath("separate-cp");
    const double separateCp = timeTool("cp", cpArguments, root.path());
    std::printf("(%lld files as separate items)\n", qint64(separate.sources.size()));
    printRow("copy of single files", separateOurs, separateCp, "cp -a");

    timer.restart();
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
