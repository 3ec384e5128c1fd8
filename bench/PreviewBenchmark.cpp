// Previews in the inspector: time to the first shown preview of a 6000 × 4000 JPEG and of a
// 200-page PDF, and peak memory while stepping (and paging fast) through a folder of large
// photos, beside gdk-pixbuf-thumbnailer and `pdftoppm -singlefile -scale-to 512` on the same files.
//
// Usage: PreviewBenchmark [photos=200] [photoWidth=4000] [photoHeight=3000]
// The previews' own 0.1 s delay is part of every "first shown" figure. A reference tool that is
// not installed is skipped.

#include "BenchPhoto.h"
#include "BenchReport.h"
#include "Features/Preview/Views/FilePreviewView.h"
#include "Features/Preview/Views/ImagePreviewView.h"
#include "Features/Preview/Views/PDFPreviewView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(200, 400, QStringLiteral("Page %1").arg(page + 1));
        for (int line = 0; line < 40; ++line)
            painter.drawText(200, 800 + line * 200,
                             QStringLiteral("Line %1 of page %2, some text to lay out.")
                                 .arg(line)
                                 .arg(page + 1));
    }
}

// Shows a preview of `path` and waits until its child says it is done; returns the time.
template <typename Child> qint64 firstShown(FilePreviewKind kind, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    FilePreviewView view(kind, QUrl::fromLocalFile(path), 800);
    view.resize(320, 600);
    view.show();
    QEventLoop loop;
    QObject::connect(qobject_cast<Child*>(view.child()), &Child::finished, &loop,
                     &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return clock.elapsed();
}

// Runs a reference tool once per argument list; returns the total time, or -1 when missing.
qint64 runTool(const QString& program, const QList<QStringList>& runs)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return -1;
    QElapsedTimer clock;
    clock.start();
    for (const QStringList& arguments : runs) {
        QProcess process;
        process.start(found, arguments);
        process.waitForFinished(120000);
    }
    return clock.elapsed();
}

void reportTool(const char* label, qint64 milliseconds)
{
    if (milliseconds < 0) {
        std::printf("%-44s skipped: not installed\n", label);
        return;
    }
    std::printf("%-44s %7lld ms  children's peak %6.1f MiB\n", label,
                static_cast<long long>(milliseconds),
                double(BenchReport::peakResidentKiB(RUSAGE_CHILDREN)) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int photos = args.size() > 1 ? args[1].toInt() : 200;
    const int photoWidth = args.size() > 2 ? args[2].toInt() : 4000;
    const int photoHeight = args.size() > 3 ? args[3].toInt() : 3000;

    QTemporaryDir scratch(QDir::currentPath() + QStringLiteral("/preview-bench-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder in the current folder\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    const QString big = scratch.filePath(QStringLiteral("big.jpg"));
    writeBenchPhoto(big, 6000, 4000, 1);
    const QString pdf = scratch.filePath(QStringLiteral("pages.pdf"));
    writePdf(pdf, 200);
    QStringList photoPaths;
    for (int index = 0; index < photos; ++index) {
        photoPaths << scratch.filePath(
            QStringLiteral("photo-%1.jpg").arg(index, 3, 10, QChar(u'0')));
        writeBenchPhoto(photoPaths.last(), photoWidth, photoHeight, index + 2);
    }
    BenchReport::step(
        "fixtures written", clock.restart(),
        QStringLiteral("%1 photos of %2 x %3").arg(photos).arg(photoWidth).arg(photoHeight));

    BenchReport::step("first shown: 6000 x 4000 JPEG",
                      firstShown<ImagePreviewView>(FilePreviewKind::image, big));
    BenchReport::step("first shown: 200-page PDF",
                      firstShown<PDFPreviewView>(FilePreviewKind::pdf, pdf));

    // Stepping: every photo is shown before the next is selected.
    clock.restart();
    for (const QString& path : std::as_const(photoPaths))
        firstShown<ImagePreviewView>(FilePreviewKind::image, path);
    const qint64 stepped = clock.restart();
    BenchReport::step(
        "stepping through the photos", stepped,
        QStringLiteral("%1 ms per photo").arg(photos ? double(stepped) / photos : 0.0, 0, 'f', 1));

    // Paging fast: a new selection every 30 ms, as when a key is held down.
    {
        std::unique_ptr<FilePreviewView> shown;
        for (const QString& path : std::as_const(photoPaths)) {
            shown = std::make_unique<FilePreviewView>(FilePreviewKind::image,
                                                      QUrl::fromLocalFile(path), 800);
            shown->show();
            QEventLoop loop;
            QTimer::singleShot(30, &loop, &QEventLoop::quit);
            loop.exec();
        }
        shown.reset();
        QEventLoop settle;
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        settle.exec();
    }
    BenchReport::step("paging fast through the photos", clock.restart());

    const QString out = scratch.filePath(QStringLiteral("out"));
    reportTool("gdk-pixbuf-thumbnailer -s 1024: 6000 x 4000",
               runTool(QStringLiteral("gdk-pixbuf-thumbnailer"),
                       {{QStringLiteral("-s"), QStringLiteral("1024"), big,
                         out + QStringLiteral(".png")}}));
    reportTool("pdftoppm -singlefile -scale-to 512: PDF",
               runTool(QStringLiteral("pdftoppm"),
                       {{QStringLiteral("-singlefile"), QStringLiteral("-scale-to"),
                         QStringLiteral("512"), QStringLiteral("-png"), pdf, out}}));
    QList<QStringList> thumbnailRuns;
    for (const QString& path : std::as_const(photoPaths))
        thumbnailRuns << QStringList{QStringLiteral("-s"), QStringLiteral("1024"), path,
                                     out + QStringLiteral(".png")};
    reportTool("gdk-pixbuf-thumbnailer -s 1024: every photo",
               runTool(QStringLiteral("gdk-pixbuf-thumbnailer"), thumbnailRuns));
    return 0;
}
