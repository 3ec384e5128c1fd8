// Folder totals against `du -sb` on the same generated tree, in alternating turns: the service in
// this process, the service as a whole process (this program started again to measure once, as a
// user's command would), and the walk with 1 to 8 threads. Prints the median and range of each and
// the machine's load before and after.
//
// Usage: DirectorySizeBenchmark [folders=2000] [filesPerFolder=20] [turns=7]
//        DirectorySizeBenchmark --measure FOLDER   (prints the total and exits)
// The totals differ by design: `du -sb` adds the folders' own sizes and counts a hard-linked file
// once; the service counts regular files only, once per link.

#include "Infrastructure/FileSystem/DirectorySizeService.h"
#include "Infrastructure/FileSystem/TreeSizeWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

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

QByteArray load()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

struct Samples {
    std::vector<double> ms;
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    QString text() const
    {
        const auto [low, high] = std::minmax_element(ms.begin(), ms.end());
        return QStringLiteral("%1 ms (%2–%3)")
            .arg(median(), 0, 'f', 1)
            .arg(*low, 0, 'f', 1)
            .arg(*high, 0, 'f', 1);
    }
};

double timedProcess(const QString& program, const QStringList& arguments, QByteArray* output)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (output)
        *output = process.readAllStandardOutput().split('\t').value(0).trimmed();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0) {
        const qint64 total =
            DirectorySizeService::shared().totalSize({QUrl::fromLocalFile(argv[2])}).result();
        std::printf("%lld\n", static_cast<long long>(total));
        std::fflush(stdout);
        std::_Exit(0);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int folders = args.size() > 1 ? args[1].toInt() : 2000;
    const int filesPerFolder = args.size() > 2 ? args[2].toInt() : 20;
    const int turns = args.size() > 3 ? args[3].toInt() : 7;

    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/dirsize-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    generateTree(scratch.path(), folders, filesPerFolder);
    std::printf("tree: %d folders x %d files; load before: %s\n", folders, filesPerFolder,
                load().constData());

    // Warm the cache for both tools alike.
    DirectorySizeService& service = DirectorySizeService::shared();
    const QUrl url = QUrl::fromLocalFile(scratch.path());
    const qint64 total = service.totalSize({url}).result();
    QByteArray duTotal;
    timedProcess(QStringLiteral("du"), {QStringLiteral("-sb"), scratch.path()}, &duTotal);

    Samples inProcess, du, wholeProcess, duAgain;
    QByteArray processTotal;
    for (int turn = 0; turn < turns; ++turn) {
        QElapsedTimer timer;
        timer.start();
        service.totalSize({url}).result();
        inProcess.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        du.ms.push_back(
            timedProcess(QStringLiteral("du"), {QStringLiteral("-sb"), scratch.path()}, nullptr));
        wholeProcess.ms.push_back(timedProcess(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--measure"), scratch.path()},
                                               &processTotal));
        duAgain.ms.push_back(
            timedProcess(QStringLiteral("du"), {QStringLiteral("-sb"), scratch.path()}, nullptr));
    }
    std::printf("medians of %d alternating turns, range in brackets\n", turns);
    std::printf("DirectorySizeService in process   %s  %lld bytes (regular files)\n",
                qPrintable(inProcess.text()), static_cast<long long>(total));
    std::printf("du -sb                            %s  %s bytes (files and folders)\n",
                qPrintable(du.text()), duTotal.constData());
    std::printf("  in process: %.2f x du -sb\n", inProcess.median() / du.median());
    std::printf("the same as a whole process       %s  %s bytes\n",
                qPrintable(wholeProcess.text()), processTotal.constData());
    std::printf("du -sb, its turns                 %s\n", qPrintable(duAgain.text()));
    std::printf("  as a whole process: %.2f x du -sb\n", wholeProcess.median() / duAgain.median());

    const QByteArray folder = QFile::encodeName(scratch.path());
    const std::function<bool()> never = [] { return false; };
    for (const int threads : {1, 2, 4, 8}) {
        Samples walk;
        for (int turn = 0; turn < turns; ++turn) {
            QElapsedTimer timer;
            timer.start();
            TreeSizeWalk::sum(folder, never, threads);
            walk.ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("walk with %d thread(s)              %s\n", threads, qPrintable(walk.text()));
    }
    std::printf("load after: %s\n", load().constData());
    return 0;
}
