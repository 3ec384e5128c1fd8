// Packs a tree of many small files and a few large ones with the archive service and with
// `zip -qr`, in alternating turns, and prints the median and range of each beside the other with
// the load before and after. The service is timed twice: in this process, and as a whole process
// of its own (start, loading the archive library, the compression, exit), as `zip` is.
//
// Usage: CompressionBenchmark [runs (7)]
//        CompressionBenchmark --compress SOURCE FOLDER   (one compression, for the whole-process
//                                                         turn)

#include "BenchReport.h"
#include "Infrastructure/FileSystem/ArchiveService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSmallFiles = 4000;
constexpr int kLargeFiles = 4;
constexpr qint64 kLargeSize = 64LL * 1024 * 1024;

// The tree of the copy benchmark, so that the figures compare with its row.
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

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeProgram(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double elapsed = seconds(timer);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString figure(const QList<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 s (%2–%3)")
        .arg(median(values), 0, 'f', 3)
        .arg(*low, 0, 'f', 3)
        .arg(*high, 0, 'f', 3);
}

int compressOnce(const QString& source, const QString& folder)
{
    QFuture<QUrl> future =
        ArchiveService::compress({QUrl::fromLocalFile(source)}, QUrl::fromLocalFile(folder));
    try {
        future.waitForFinished();
        return future.result().isEmpty() ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "compress failed: %s\n", error.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--compress"))
        return compressOnce(arguments[2], arguments[3]);

    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
        std::printf("zip is not installed: nothing to compare with\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/compress-bench-XXXXXX"));
    const QDir root(scratch.path());
    const QString tree = root.filePath(QStringLiteral("tree"));
    makeTree(tree);
    std::printf("tree: %d small files, %d files of %lld MiB; %d runs in turns, load %s\n",
                kSmallFiles, kLargeFiles, kLargeSize >> 20, runs,
                qPrintable(BenchReport::loadAverage()));

    QList<double> inProcess;
    QList<double> wholeProcess;
    QList<double> zip;
    qint64 ourSize = 0;
    qint64 zipSize = 0;
    const QString self = QCoreApplication::applicationFilePath();
    for (int run = 0; run < runs; ++run) {
        const QString out = root.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // The order turns each run, so that neither side always meets the other's leftovers.
        const auto ours = [&] {
            QElapsedTimer timer;
            timer.start();
            compressOnce(tree, out);
            inProcess << seconds(timer);
            ourSize = QFileInfo(out + QStringLiteral("/tree.zip")).size();
            QFile::remove(out + QStringLiteral("/tree.zip"));
        };
        const auto process = [&] {
            wholeProcess << timeProgram(self, {QStringLiteral("--compress"), tree, out}, root.path());
            QFile::remove(out + QStringLiteral("/tree.zip"));
        };
        const auto reference = [&] {
            zip << timeProgram(QStringLiteral("zip"),
                               {QStringLiteral("-qr"), out + QStringLiteral("/theirs.zip"),
                                QStringLiteral("tree")},
                               root.path());
            zipSize = QFileInfo(out + QStringLiteral("/theirs.zip")).size();
            QFile::remove(out + QStringLiteral("/theirs.zip"));
        };
        if (run % 2) {
            reference();
            process();
            ours();
        } else {
            ours();
            process();
            reference();
        }
    }
    std::printf("load at the end %s\n", qPrintable(BenchReport::loadAverage()));
    std::printf("compress, in process       %s\n", qPrintable(figure(inProcess)));
    std::printf("compress, whole process    %s\n", qPrintable(figure(wholeProcess)));
    std::printf("zip -qr                    %s\n", qPrintable(figure(zip)));
    std::printf("ratio (medians): in process %.2f x, whole process %.2f x zip -qr\n",
                median(inProcess) / median(zip), median(wholeProcess) / median(zip));
    std::printf("archive sizes: ours %lld bytes, zip's %lld bytes\n", ourSize, zipSize);
    return 0;
}
