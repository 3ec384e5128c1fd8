// Converting a folder of JPEGs to PNG, against ImageMagick's `convert` on the same files.
//
// Usage: ImageConversionBenchmark [images=40] [width=1600] [height=1200]
// Prints the time per batch of both tools and the total output size. `convert` is skipped when
// ImageMagick is not installed.

#include "BenchPhoto.h"
#include "Infrastructure/ImageConversion/ImageConversionService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Counts files directly in the folder, not in subfolders, and matches by suffix, so the JPEG
// sources beside the PNGs stay out of the sum.
qint64 folderBytes(const QString& folder, const QString& suffix)
{
    qint64 total = 0;
    for (const QFileInfo& info : QDir(folder).entryInfoList({"*." + suffix}, QDir::Files))
        total += info.size();
    return total;
}

// Only a real ImageMagick counts: other programs go by the same name.
bool isImageMagick(const QString& program)
{
    // findExecutable gives an empty path when nothing is found, so there is nothing to start.
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, {QStringLiteral("-version")});
    process.waitForFinished(10000);
    // A program that fails to start or prints nothing leaves empty output, which does not match
    // and counts as not installed.
    return process.readAllStandardOutput().startsWith("Version: ImageMagick");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int images = args.size() > 1 ? args[1].toInt() : 40;
    const int width = args.size() > 2 ? args[2].toInt() : 1600;
    const int height = args.size() > 3 ? args[3].toInt() : 1200;

    // Each tool gets its own folder, because both produce PNGs named after the same photos and the
    // output sizes are summed per folder.
    QTemporaryDir ours(QDir::currentPath() + QStringLiteral("/imgconv-bench-XXXXXX"));
    QTemporaryDir theirs(QDir::currentPath() + QStringLiteral("/imgconv-bench-XXXXXX"));
    if (!ours.isValid() || !theirs.isValid()) {
        std::fprintf(stderr, "cannot create scratch folders in the current folder\n");
        return 1;
    }
    QList<QUrl> urls;
    for (int i = 0; i < images; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i);
        writeBenchPhoto(ours.filePath(name), width, height, i);
        // Copying, not drawing the photo again, gives both tools the same bytes to read.
        QFile::copy(ours.filePath(name), theirs.filePath(name));
        urls << QUrl::fromLocalFile(ours.filePath(name));
    }
    std::printf("%d JPEGs of %d x %d\n", images, width, height);

    QElapsedTimer timer;
    timer.start();
    // result() blocks until the whole batch is done, so the time read below covers every image and
    // not just the start of the work.
    const QList<ConversionOutcome> outcomes =
        ImageConversionService::shared()
            .convertBatch(urls, {ImageFormat::png, 0.85, std::nullopt}, {}, nullptr)
            .result();
    const double oursMs = double(timer.nsecsElapsed()) / 1e6;
    // Failed images are left out of this count, so a number below the image count shows that the
    // time covers less finished work.
    int converted = 0;
    for (const ConversionOutcome& outcome : outcomes)
        converted += outcome.isConverted() ? 1 : 0;
    std::printf("ImageConversionService %9.1f ms  %d converted  %lld bytes of PNG\n", oursMs,
                converted, static_cast<long long>(folderBytes(ours.path(), "png")));

    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    // The service's figures are already printed by now, so a run without the reference tool still
    // ends as a success.
    if (!isImageMagick(convert)) {
        std::printf("convert                (not installed)\n");
        return 0;
    }
    // Restarted after the version check, which would otherwise be charged to `convert`.
    timer.restart();
    // One process per image, each waited for without a time limit before the next starts. With the
    // default 40 images the time includes 40 program starts.
    for (int i = 0; i < images; ++i) {
        QProcess process;
        process.start(convert, {theirs.filePath(QStringLiteral("photo%1.jpg").arg(i)),
                                theirs.filePath(QStringLiteral("photo%1.png").arg(i))});
        process.waitForFinished(-1);
    }
    const double convertMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("convert (ImageMagick)  %9.1f ms  %lld bytes of PNG\n", convertMs,
                static_cast<long long>(folderBytes(theirs.path(), "png")));
    return 0;
}
