// Folder totals against `du -sb` on the same generated tree.
//
// Usage: DirectorySizeBenchmark [folders=2000] [filesPerFolder=20]
// Prints both times and both totals. The totals differ by design: `du -sb` adds the folders' own
// sizes and counts a hard-linked file once; the service counts regular files only, once per link.

#include "Infrastructure/FileSystem/DirectorySizeService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void generateTree(const QString& root, int folders, int filesPerFolder)
{
    for (int i = 0; i < folders; ++i) {
        // Three levels, so the walk goes deep as well as wide.
        const QString folder =
            root + QStringLiteral("/%1/%2/%3").arg(i % 10).arg((i / 10) % 10).arg(i);
        QDir().mkpath(folder);
        for (int j = 0; j < filesPerFolder; ++j) {
            QFile file(folder + QStringLiteral("/file%1.bin").arg(j));
            if (file.open(QIODevice::WriteOnly))
                file.write(QByteArray((i * 31 + j * 17) % 4096, 'x'));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int folders = args.size() > 1 ? args[1].toInt() : 2000;
    const int filesPerFolder = args.size() > 2 ? args[2].toInt() : 20;

    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/dirsize-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    generateTree(scratch.path(), folders, filesPerFolder);
    std::printf("tree: %d folders x %d files\n", folders, filesPerFolder);

    // Warm the cache for both tools alike.
    DirectorySizeService& service = DirectorySizeService::shared();
    service.totalSize({QUrl::fromLocalFile(scratch.path())}).waitForFinished();

    QElapsedTimer timer;
    constexpr int rounds = 5;
    timer.start();
    qint64 total = 0;
    for (int i = 0; i < rounds; ++i)
        total = service.totalSize({QUrl::fromLocalFile(scratch.path())}).result();
    const double serviceMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    QByteArray duOutput;
    timer.restart();
    for (int i = 0; i < rounds; ++i) {
        QProcess du;
        du.start(QStringLiteral("du"), {QStringLiteral("-sb"), scratch.path()});
        du.waitForFinished(-1);
        duOutput = du.readAllStandardOutput();
    }
    const double duMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    std::printf("DirectorySizeService  %9.2f ms  %lld bytes (regular files)\n", serviceMs,
                static_cast<long long>(total));
    std::printf("du -sb                %9.2f ms  %s bytes (files and folders)\n", duMs,
                duOutput.split('\t').value(0).constData());
    return 0;
}
